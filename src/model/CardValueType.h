#pragma once

#include "model/JsonFwd.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// The kind of a card value. The order is fixed: it is also the index of the matching
// alternative of CardValue's payload.
enum class CardValueType {
    text,
    number,
    array,
    progress,
    status,
    image,
    message,
    map,
    timer,
    gauge,
    link,
    list,
    qrcode,
    code,
    log,
    statusGroup,
    avatarGroup,
    metricDelta,
    table,
    checklist,
    pipeline,
    menu,
    stages,
};

inline constexpr std::size_t kCardValueTypeCount = 23;

// All kinds in declaration order.
const std::array<CardValueType, kCardValueTypeCount> &allCardValueTypes();

// The kind's name: "text", "statusGroup", ...
std::string_view rawValue(CardValueType type);
// Exact, case-sensitive match of the 23 names. Does not accept "string"; callers that
// take that older alias test for it first.
std::optional<CardValueType> cardValueTypeFromRawValue(std::string_view text);
// How an item record reads its "type": "string" and every unrecognised text give text.
CardValueType cardValueTypeForItemType(std::string_view text);

// A kind coded on its own (a rule action's override kind): one JSON string, "string"
// accepted as text, any other unknown text an error "Unknown CardValueType: <text>".
Json toJson(CardValueType type);
CardValueType cardValueTypeFromJson(const Json &json, const std::string &path = {});

} // namespace quillpane
