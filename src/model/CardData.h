#pragma once

#include "model/CardValue.h"
#include "model/CardValueType.h"
#include "model/DiffData.h"
#include "model/JsonFwd.h"
#include "model/records/CardAction.h"
#include "model/records/DisplayRule.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct ValueTextContext;

// One displayed item of a card: a title, a typed value and the presentation hints the card
// tile, item views and status bar read. Its identity is `id`, free text unique within its card.
struct CardData
{
    std::string id;
    std::string title;
    std::optional<std::string> subtitle;
    // The item's kind. It normally names the value's own case (setValue keeps them together),
    // but a loosely read item may be of one kind while holding a text: the grid and compact
    // cell follow `type`, the item views follow the value's case.
    CardValueType type = CardValueType::text;
    CardValue value;
    std::optional<std::string> icon;
    std::optional<std::string> emoji;
    std::optional<std::string> color;
    std::optional<std::string> iconColor;
    bool menuBar = false;
    std::optional<std::string> menuBarBackground;
    std::optional<std::string> menuBarText;
    std::optional<std::string> menuBarIcon;
    std::optional<std::string> rightLabel;
    std::optional<std::string> format; // free text, applied by formattedValue()
    std::optional<std::vector<DisplayRule>> rules;
    std::optional<std::string> displayMode;
    std::optional<std::vector<double>> sparkline;
    std::optional<std::string> sparklineColor;
    std::optional<double> sparklineHeight;
    std::optional<DiffData> diff;
    std::optional<std::string> image;
    std::optional<std::vector<CardAction>> actions;
    // The value's entries (a list's rows, a map's markers) were cut to the bounds of a push:
    // more were sent than it holds. Stored as "valueCut" only when set.
    bool valueCut = false;

    // Sets the value and makes `type` its kind.
    void setValue(CardValue newValue)
    {
        type = newValue.type();
        value = std::move(newValue);
    }

    // Strict everywhere but "value": a missing "title" or "type", or any key of the wrong
    // JSON type, throws DecodeError; an unreadable "value" gives the kind's default. An
    // absent or null "id" is generated from the title, kind and value.
    static CardData fromJson(const Json &json, const std::string &path = {});
    // Any failing element fails the whole list.
    static std::vector<CardData> listFromJson(const Json &array, const std::string &path = {});

    // Deterministic: equal items give identical bytes. Absent optionals are left out;
    // "menuBar" is always written and "value" comes last.
    Json toJson() const;

    // The smaller, write-only form the cloud upload carries: value flattened per kind,
    // "menuBar" only when true, rules, actions, diff, image and menu-bar text/icon left out.
    Json toDictionary() const;

    // The value's text with `format` applied when the value is a number.
    std::string formattedValue(const ValueTextContext &context) const;
    // Same, with the user's current locale and the system clock.
    std::string formattedValue() const;

    // The id an item gets when it arrives without one: "<title>-<kind>-<hash of the value>".
    // Stable for equal values within one run of the program.
    static std::string generatedId(const std::string &title, const CardValue &value);
};

Json toJson(const std::vector<CardData> &items);

} // namespace quillpane
