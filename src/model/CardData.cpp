/*
 * Reads and writes one card item as JSON, in the full form that CardFetchResult's stored form uses
 * and in a smaller dictionary form. It also derives the id an item gets when it arrives without
 * one. fromJson reads the item's kind and builds the value under the kind named by "valueType"
 * when that key is present. Only then does it generate the id, because the id hashes the value's
 * rendering. formattedValue with no arguments passes the current text context to its overload.
 */
#include "model/CardData.h"

#include "model/CardValueJson.h"
#include "model/Json.h"
#include "model/ValueText.h"

#include <cstdint>

namespace quillpane {

namespace {

using json::putIfPresent;

// FNV-1a: the same text gives the same hash in every run, so generated ids are stable.
std::int64_t hashText(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    // Hashes of 2^63 and above turn negative here, so a generated id may end in "--" followed by
    // digits.
    return static_cast<std::int64_t>(h);
}

// The kind and the whole payload; a status also carries its level, which its JSON omits.
std::string valueRendering(const CardValue &value)
{
    // Two status values whose JSON is equal but whose levels differ render differently, and so
    // they get different ids.
    std::string out(rawValue(value.type()));
    out += '(';
    out += json::describe(value.toJson());
    if (const auto *status = value.getIf<CardValueType::status>()) {
        out += ',';
        out += rawValue(status->level);
    }
    out += ')';
    return out;
}

std::vector<double> readNumbers(const Json &array, const std::string &path)
{
    return json::ObjectReader::readArray<double>(array, path, &json::asDouble);
}

} // namespace

std::string CardData::generatedId(const std::string &title, const CardValue &value)
{
    // For a title "CPU" and a value of kind k, the id is "CPU-k-" plus the decimal hash of the
    // value's rendering. The hash depends only on the kind and payload, so an equal value sent
    // again keeps its id.
    return title + "-" + std::string(rawValue(value.type())) + "-" +
        std::to_string(hashText(valueRendering(value)));
}

CardData CardData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    CardData d;
    d.title = r.requireString("title");
    std::optional<std::string> id = r.optionalString("id");
    d.subtitle = r.optionalString("subtitle");
    const CardValueType kind = cardValueTypeForItemType(r.requireString("type"));
    // "valueType" is written only for an item whose value is of another kind than the item.
    const std::optional<std::string> valueType = r.optionalString("valueType");
    // setValue makes type the value's kind, so type is set back to the item's kind on the next
    // line. The two differ only when "valueType" names another kind.
    d.setValue(CardValue::fromItemJson(valueType ? cardValueTypeForItemType(*valueType) : kind, r.find("value")));
    d.type = kind;
    // The id is generated after the value is set because it hashes that value.
    d.id = id ? std::move(*id) : generatedId(d.title, d.value);
    d.icon = r.optionalString("icon");
    d.emoji = r.optionalString("emoji");
    d.color = r.optionalString("color");
    d.iconColor = r.optionalString("iconColor");
    // An absent "menuBar" means false.
    d.menuBar = r.optionalBool("menuBar").value_or(false);
    d.menuBarBackground = r.optionalString("menuBarBackground");
    d.menuBarText = r.optionalString("menuBarText");
    d.menuBarIcon = r.optionalString("menuBarIcon");
    d.rightLabel = r.optionalString("rightLabel");
    d.format = r.optionalString("format");
    if (const Json *rules = r.find("rules"))
        d.rules = DisplayRule::listFromJson(*rules, r.pathOf("rules"));
    d.displayMode = r.optionalString("displayMode");
    if (const Json *sparkline = r.find("sparkline"))
        d.sparkline = readNumbers(*sparkline, r.pathOf("sparkline"));
    d.sparklineColor = r.optionalString("sparklineColor");
    d.sparklineHeight = r.optionalDouble("sparklineHeight");
    if (const Json *diff = r.find("diff"))
        d.diff = DiffData::fromJson(*diff, r.pathOf("diff"));
    d.image = r.optionalString("image");
    if (const Json *actions = r.find("actions"))
        d.actions = CardAction::listFromJson(*actions, r.pathOf("actions"));
    // Written by this program's state cache only; read leniently, so no other sender's item
    // fails on it.
    if (const Json *cut = r.find("valueCut"))
        d.valueCut = cut->is_boolean() && cut->get<bool>();
    return d;
}

// Each element is read by fromJson, so each one needs its own "title" and "type".
std::vector<CardData> CardData::listFromJson(const Json &array, const std::string &path)
{
    return json::ObjectReader::readArray<CardData>(array, path, &CardData::fromJson);
}

Json CardData::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["title"] = title;
    putIfPresent(j, "subtitle", subtitle);
    j["type"] = rawValue(type);
    // A loosely read item keeps its text under another kind; its value's own kind goes with it
    // so reading it back gives the same text and not that kind's default.
    if (value.type() != type)
        j["valueType"] = rawValue(value.type());
    putIfPresent(j, "icon", icon);
    putIfPresent(j, "emoji", emoji);
    putIfPresent(j, "color", color);
    putIfPresent(j, "iconColor", iconColor);
    // Written even when false, unlike toDictionary, which writes it only when true.
    j["menuBar"] = menuBar;
    putIfPresent(j, "menuBarBackground", menuBarBackground);
    putIfPresent(j, "menuBarText", menuBarText);
    putIfPresent(j, "menuBarIcon", menuBarIcon);
    putIfPresent(j, "rightLabel", rightLabel);
    putIfPresent(j, "format", format);
    putIfPresent(j, "rules", rules, json::viaToJson);
    putIfPresent(j, "displayMode", displayMode);
    putIfPresent(j, "sparkline", sparkline);
    putIfPresent(j, "sparklineColor", sparklineColor);
    putIfPresent(j, "sparklineHeight", sparklineHeight);
    putIfPresent(j, "diff", diff, &DiffData::toJson);
    putIfPresent(j, "image", image);
    putIfPresent(j, "actions", actions, json::viaToJson);
    // Written only when set; fromJson reads an absent key as false, so the flag round-trips.
    if (valueCut)
        j["valueCut"] = true;
    j["value"] = value.toJson();
    return j;
}

Json toJson(const std::vector<CardData> &items)
{
    // Each item is written in its full toJson form, in the list's order.
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(item.toJson());
    return out;
}

Json CardData::toDictionary() const
{
    Json j = Json::object();
    j["id"] = id;
    j["title"] = title;
    j["type"] = rawValue(type);
    j["value"] = jsonValue(value);
    putIfPresent(j, "subtitle", subtitle);
    putIfPresent(j, "icon", icon);
    putIfPresent(j, "emoji", emoji);
    putIfPresent(j, "color", color);
    putIfPresent(j, "iconColor", iconColor);
    if (menuBar)
        j["menuBar"] = true;
    putIfPresent(j, "menuBarBackground", menuBarBackground);
    putIfPresent(j, "rightLabel", rightLabel);
    putIfPresent(j, "format", format);
    putIfPresent(j, "displayMode", displayMode);
    putIfPresent(j, "sparkline", sparkline);
    putIfPresent(j, "sparklineColor", sparklineColor);
    putIfPresent(j, "sparklineHeight", sparklineHeight);
    return j;
}

std::string CardData::formattedValue() const
{
    return formattedValue(ValueTextContext::current());
}

} // namespace quillpane
