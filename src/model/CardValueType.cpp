/*
 * Maps each CardValueType to its JSON name and back through two parallel tables. Both tables must
 * list the kinds in the enum's order. rawValue indexes kNames by the enum's number, and
 * cardValueTypeFromRawValue returns the kAll entry at the matching name's position.
 */
#include "model/CardValueType.h"

#include "model/Json.h"

namespace quillpane {

namespace {

constexpr std::array<std::string_view, kCardValueTypeCount> kNames {
    "text",        "number",      "array", "progress",  "status",   "image", "message", "map",
    "timer",       "gauge",       "link",  "list",      "qrcode",   "code",  "log",     "statusGroup",
    "avatarGroup", "metricDelta", "table", "checklist", "pipeline", "menu",  "stages",
};

constexpr std::array<CardValueType, kCardValueTypeCount> kAll {
    CardValueType::text,        CardValueType::number,      CardValueType::array,
    CardValueType::progress,    CardValueType::status,      CardValueType::image,
    CardValueType::message,     CardValueType::map,         CardValueType::timer,
    CardValueType::gauge,       CardValueType::link,        CardValueType::list,
    CardValueType::qrcode,      CardValueType::code,        CardValueType::log,
    CardValueType::statusGroup, CardValueType::avatarGroup, CardValueType::metricDelta,
    CardValueType::table,       CardValueType::checklist,   CardValueType::pipeline,
    CardValueType::menu,        CardValueType::stages,
};

} // namespace

const std::array<CardValueType, kCardValueTypeCount> &allCardValueTypes()
{
    return kAll;
}

std::string_view rawValue(CardValueType type)
{
    const auto index = static_cast<std::size_t>(type);
    // A number outside the tables, which no listed kind has, is written as "text".
    return index < kNames.size() ? kNames[index] : std::string_view("text");
}

std::optional<CardValueType> cardValueTypeFromRawValue(std::string_view text)
{
    // The position i of the matching name is the kind's enum number, so kAll[i] is that kind;
    // "statusGroup" matches at 15 and gives CardValueType::statusGroup.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == text)
            return kAll[i];
    return std::nullopt;
}

CardValueType cardValueTypeForItemType(std::string_view text)
{
    return cardValueTypeFromRawValue(text).value_or(CardValueType::text);
}

Json toJson(CardValueType type)
{
    return Json(std::string(rawValue(type)));
}

CardValueType cardValueTypeFromJson(const Json &json, const std::string &path)
{
    const std::string text = json::asString(json, path);
    if (text == "string")
        return CardValueType::text;
    if (auto type = cardValueTypeFromRawValue(text))
        return *type;
    json::fail(path, "Unknown CardValueType: " + text);
}

} // namespace quillpane
