#pragma once

// The card-data format: items delivered ready-made by an HTTP body or a watched file, with
// an optional column count, card-level actions and a card configuration that is validated
// but applied by nothing.

#include "model/CardData.h"
#include "model/JsonFwd.h"
#include "model/records/CardAction.h"
#include "model/records/CardResponseConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardDataResponse
{
    std::optional<CardResponseConfig> config;
    std::vector<CardData> items;
    std::optional<std::int64_t> columns; // unbounded here; readers clamp to 1...4
    std::optional<std::vector<CardAction>> actions;

    // Fails as a whole on a malformed "config", "items" or "columns"; an unreadable
    // "actions" is dropped (left absent) and never fails the read.
    static CardDataResponse fromJson(const Json &json, const std::string &path = {});
    // "items" always; the others only when present.
    Json toJson() const;
};

} // namespace quillpane
