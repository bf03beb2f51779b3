#pragma once

// One pushed item: a value-kind name, a free-form value and optional display settings.
// Only "type" and "value" are required; a JSON null "value" is kept as the null value.

#include "model/DiffData.h"
#include "model/JsonFwd.h"
#include "model/SystemClock.h"
#include "model/records/AnyCodable.h"
#include "model/records/CardAction.h"
#include "model/records/DisplayRule.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardData;

struct PushItem
{
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::string type; // a value-kind name; any text is accepted here
    AnyCodable value;
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> color;
    std::optional<std::string> iconColor;
    std::optional<bool> menuBar;
    std::optional<std::string> menuBarBackground;
    std::optional<std::string> menuBarText;
    std::optional<std::string> menuBarIcon;
    std::optional<std::string> rightLabel;
    std::optional<std::string> format;
    std::optional<std::string> level; // read by the status kind only
    std::optional<std::vector<DisplayRule>> rules;
    std::optional<std::string> displayMode;
    std::optional<std::vector<double>> sparkline;
    std::optional<std::string> sparklineColor;
    std::optional<double> sparklineHeight;
    std::optional<DiffData> diff;
    std::optional<std::string> image;
    std::optional<std::vector<CardAction>> actions;
    // Set by the bounds (pushbounds::apply) when `value`'s entries were cut; no part of the JSON.
    bool valueCut = false;

    // `actionLimit`: how many of its actions the item may keep (CardAction::listFromJson).
    static PushItem fromJson(const Json &value, const std::string &path = {},
                             std::size_t actionLimit = CardAction::kMaxPerList);
    // A card's items, their actions taking turns from the `actionBudget` the card has left
    // (see CardAction::kMaxPerCard).
    static std::vector<PushItem> listFromJson(const Json &array, const std::string &path, std::size_t actionBudget);

    // The display item this pushed item becomes on a card with the given status-bar
    // defaults. Never fails. Relative timer targets count from `clock`'s now.
    CardData toCardData(bool defaultMenuBar, const std::optional<std::string> &defaultMenuBarBackground,
                        const std::optional<std::string> &defaultMenuBarTextColor,
                        const Clock &clock = systemClock()) const;

    bool operator==(const PushItem &) const = default;
};

Json toJson(const PushItem &item);
void to_json(Json &out, const PushItem &item);
void from_json(const Json &in, PushItem &item);

} // namespace quillpane
