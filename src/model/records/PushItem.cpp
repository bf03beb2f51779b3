/*
 * Turns one pushed item between its JSON form and a PushItem, and turns a PushItem into the
 * CardData a card displays. listFromJson reads a card's item array through fromJson and hands each
 * item the share of the card's action budget that earlier items left. toJson writes a key back
 * only when it is set. to_json and from_json let the JSON library convert items directly.
 */
#include "model/records/PushItem.h"

#include "model/CardData.h"
#include "model/Json.h"
#include "model/PushConversion.h"
#include "model/records/RecordJson.h"

namespace quillpane {

PushItem PushItem::fromJson(const Json &value, const std::string &path, std::size_t actionLimit)
{
    json::ObjectReader r(value, path);
    PushItem item;
    item.id = r.optionalString("id");
    item.title = r.optionalString("title");
    item.subtitle = r.optionalString("subtitle");
    item.type = r.requireString("type");
    // "value" must be present, but unlike every other key a JSON null counts as present.
    auto rawValue = r.object().find("value");
    if (rawValue == r.object().end())
        json::fail(r.pathOf("value"), "required key is missing");
    item.value = AnyCodable::fromJson(*rawValue);
    item.icon = r.optionalString("icon");
    item.emoji = r.optionalString("emoji");
    item.color = r.optionalString("color");
    item.iconColor = r.optionalString("iconColor");
    item.menuBar = r.optionalBool("menuBar");
    item.menuBarBackground = r.optionalString("menuBarBackground");
    item.menuBarText = r.optionalString("menuBarText");
    item.menuBarIcon = r.optionalString("menuBarIcon");
    item.rightLabel = r.optionalString("rightLabel");
    item.format = r.optionalString("format");
    item.level = r.optionalString("level");
    // rules, diff and actions are parsed only when present, each under a path beneath this item's,
    // so their errors point inside it.
    if (const Json *rules = r.find("rules"))
        item.rules = DisplayRule::listFromJson(*rules, r.pathOf("rules"));
    item.displayMode = r.optionalString("displayMode");
    item.sparkline = r.optionalArray<double>("sparkline", json::asDouble);
    item.sparklineColor = r.optionalString("sparklineColor");
    item.sparklineHeight = r.optionalDouble("sparklineHeight");
    if (const Json *diff = r.find("diff"))
        item.diff = DiffData::fromJson(*diff, r.pathOf("diff"));
    item.image = r.optionalString("image");
    if (const Json *actions = r.find("actions"))
        item.actions = CardAction::listFromJson(*actions, r.pathOf("actions"), actionLimit);
    return item;
}

std::vector<PushItem> PushItem::listFromJson(const Json &array, const std::string &path, std::size_t actionBudget)
{
    json::requireArray(array, path);
    std::vector<PushItem> items;
    items.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        // Each item's limit is whatever the earlier items left: with a budget of 5, a first item
        // keeping 3 actions leaves the second a limit of 2.
        items.push_back(fromJson(array[i], json::indexPath(path, i), actionBudget));
        // The actions the item kept after its limit are subtracted, not how many its JSON listed.
        if (items.back().actions)
            actionBudget -= items.back().actions->size();
    }
    return items;
}

Json toJson(const PushItem &item)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    putIfPresent(out, "id", item.id);
    putIfPresent(out, "title", item.title);
    putIfPresent(out, "subtitle", item.subtitle);
    // type and value are always written, as the two keys fromJson requires; every other key is
    // omitted when unset, so unset fields stay unset when read back.
    out["type"] = item.type;
    out["value"] = toJson(item.value);
    putIfPresent(out, "icon", item.icon);
    putIfPresent(out, "emoji", item.emoji);
    putIfPresent(out, "color", item.color);
    putIfPresent(out, "iconColor", item.iconColor);
    putIfPresent(out, "menuBar", item.menuBar);
    putIfPresent(out, "menuBarBackground", item.menuBarBackground);
    putIfPresent(out, "menuBarText", item.menuBarText);
    putIfPresent(out, "menuBarIcon", item.menuBarIcon);
    putIfPresent(out, "rightLabel", item.rightLabel);
    putIfPresent(out, "format", item.format);
    putIfPresent(out, "level", item.level);
    putIfPresent(out, "rules", item.rules, json::viaToJson);
    putIfPresent(out, "displayMode", item.displayMode);
    putIfPresent(out, "sparkline", item.sparkline);
    putIfPresent(out, "sparklineColor", item.sparklineColor);
    putIfPresent(out, "sparklineHeight", item.sparklineHeight);
    putIfPresent(out, "diff", item.diff, &DiffData::toJson);
    putIfPresent(out, "image", item.image);
    putIfPresent(out, "actions", item.actions, json::viaToJson);
    return out;
}

void to_json(Json &out, const PushItem &item)
{
    out = toJson(item);
}

void from_json(const Json &in, PushItem &item)
{
    // Reads with an empty path and the per-list action limit, not a card's remaining budget.
    item = PushItem::fromJson(in);
}

CardData PushItem::toCardData(bool defaultMenuBar, const std::optional<std::string> &defaultMenuBarBackground,
                              const std::optional<std::string> &defaultMenuBarTextColor,
                              const Clock &clock) const
{
    // "string" is the older name of the text kind; an unknown name also shows as text.
    std::optional<CardValueType> named = type == "string" ? std::nullopt : cardValueTypeFromRawValue(type);
    const CardValueType kind = named.value_or(CardValueType::text);

    CardData d;
    d.title = title.value_or(std::string());
    d.subtitle = subtitle;
    // The value is stored before the id because a generated id is built from the title and the
    // stored value; the title is already an empty string when absent.
    d.setValue(pushedItemValue(kind, value, level, clock));
    d.id = id ? *id : CardData::generatedId(d.title, d.value);
    d.icon = icon;
    d.emoji = emoji;
    // The item's own settings win; the card's status-bar defaults fill color, menuBar and
    // menuBarBackground only where the item leaves them unset.
    d.color = color ? color : defaultMenuBarTextColor;
    d.iconColor = iconColor;
    d.menuBar = menuBar.value_or(defaultMenuBar);
    d.menuBarBackground = menuBarBackground ? menuBarBackground : defaultMenuBarBackground;
    d.menuBarText = menuBarText;
    d.menuBarIcon = menuBarIcon;
    d.rightLabel = rightLabel;
    d.format = format;
    d.rules = rules;
    d.displayMode = displayMode;
    d.sparkline = sparkline;
    d.sparklineColor = sparklineColor;
    d.sparklineHeight = sparklineHeight;
    d.diff = diff;
    d.image = image;
    d.actions = actions;
    // The bounds' mark that value entries were cut passes on to the card item.
    d.valueCut = valueCut;
    return d;
}

} // namespace quillpane
