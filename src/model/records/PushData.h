#pragma once

// One push: the target card's push identifier, and either a list of items or one bare value,
// with optional card actions and a notification to post. Every key is optional on the wire;
// a present key of the wrong JSON kind fails the whole push.

#include "model/JsonFwd.h"
#include "model/PushCuts.h"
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
    // What the bounds left out of it as it was read and cut (PushText, pushbounds::apply), for
    // the answer to its client; no part of the JSON.
    PushCuts cuts;

    // Throws DecodeError naming the failing key path (e.g. "items[2].type: ..."). Keeps the
    // actions CardAction::kMaxPerList and kMaxPerCard allow.
    static PushData fromJson(const Json &value, const std::string &path = {});
    // The push a text holds (a push body, a socket request), read as model/records/PushText.h
    // says: what a card would not keep takes no memory on the way. Throws DecodeError, with the
    // path as the text has it.
    static PushData fromText(std::string_view text);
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
