#pragma once

// One push: the target card's push identifier, and either a list of items or one bare value,
// with optional card actions and a notification to post. Every key is optional on the wire;
// a present key of the wrong JSON kind fails the whole push.

#include "model/JsonFwd.h"
#include "model/SystemClock.h"
#include "model/records/AnyCodable.h"
#include "model/records/CardAction.h"
#include "model/records/PushItem.h"
#include "model/records/PushNotification.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

struct CardData;

struct PushData
{
    std::string card; // empty when absent; a transport may set it from elsewhere
    std::optional<std::string> workspace_id;
    std::optional<std::vector<PushItem>> items;
    std::optional<AnyCodable> value; // a JSON null leaves it absent
    std::optional<std::string> title;
    std::optional<std::string> type;
    std::optional<std::string> format;
    std::optional<std::int64_t> columns;
    std::optional<bool> menuBar;
    std::optional<std::string> menuBarBackground;
    std::optional<PushNotification> notification;
    std::optional<std::vector<CardAction>> actions;
    // Set by the bounds (pushbounds::apply) when `value`'s entries were cut; no part of the JSON.
    bool valueCut = false;

    // Throws DecodeError naming the failing key path (e.g. "items[2].type: ..."). Keeps the
    // actions CardAction::kMaxPerList and kMaxPerCard allow.
    static PushData fromJson(const Json &value, const std::string &path = {});
    // The JSON of a push's text (a push body, a WebSocket message) for fromJson, with what a
    // card would not keep of it (model/PushBounds.h) left out as the text is read: actions past
    // what one list keeps (the card's own, each item's), items past the card's share, array
    // elements inside a value past its share, the end of an overlong text. So a large body
    // takes no more memory than what is kept. The entries of a value (its own elements, or
    // those of an array that is its member) keep one element past their share, so that the
    // bounds see the cut and mark the value as cut. Throws DecodeError as json::parse does. `at`:
    // the keys that lead to the push in a document that carries one inside ({"params",
    // "arguments"} for an MCP call).
    static Json parseText(std::string_view text, std::vector<std::string> at = {});
    // Texts up to this size are read whole: their tree is small anyway.
    static constexpr std::size_t kWholeTextBytes = 16 * 1024;
    // What is left of CardAction::kMaxPerCard for the items once the card's own actions are in.
    std::size_t actionBudgetForItems() const
    {
        return CardAction::kMaxPerCard - (actions ? std::min(actions->size(), CardAction::kMaxPerCard) : 0);
    }

    // The display items of the card this push is for: `items` through
    // PushItem::toCardData when present (even empty), else one item built from `value`,
    // else none. Never fails. Relative timer targets count from `clock`'s now.
    std::vector<CardData> toCardItems(bool defaultMenuBar,
                                      const std::optional<std::string> &defaultMenuBarBackground,
                                      const std::optional<std::string> &defaultMenuBarTextColor,
                                      const Clock &clock = systemClock()) const;

    bool operator==(const PushData &) const = default;
};

Json toJson(const PushData &push);
void to_json(Json &out, const PushData &push);
void from_json(const Json &in, PushData &push);

} // namespace quillpane
