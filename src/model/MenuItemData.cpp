/*
 * Builds a menu row's identifier from three of its fields and maps a row to and from JSON. Title,
 * submenuLevel and the four flags are required keys; the other six are read as optional and go
 * through putIfPresent when written.
 */
#include "model/MenuItemData.h"

#include "model/Json.h"

#include <charconv>

namespace quillpane {

std::string MenuItemData::id() const
{
    // 24 chars hold any int64 in decimal (at most 19 digits plus a minus sign), so to_chars always
    // has room here.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, submenuLevel).ptr;
    // For title "Open", level 2 and not a separator this gives "Open-2-false". Two rows that agree
    // on these three fields get the same id, even if their other fields differ.
    return title + "-" + std::string(digits, end) + "-" + (isSeparator ? "true" : "false");
}

MenuItemData MenuItemData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    MenuItemData m;
    m.title = r.requireString("title");
    m.value = r.optionalString("value");
    m.icon = r.optionalString("icon");
    m.color = r.optionalString("color");
    m.href = r.optionalString("href");
    m.font = r.optionalString("font");
    m.size = r.optionalInt64("size");
    m.length = r.optionalInt64("length");
    m.submenuLevel = r.requireInt64("submenuLevel");
    m.isDisabled = r.requireBool("isDisabled");
    m.isAlternate = r.requireBool("isAlternate");
    m.isSeparator = r.requireBool("isSeparator");
    m.showInMenuBarOnly = r.requireBool("showInMenuBarOnly");
    return m;
}

Json MenuItemData::toJson() const
{
    Json j = Json::object();
    j["title"] = title;
    json::putIfPresent(j, "value", value);
    json::putIfPresent(j, "icon", icon);
    json::putIfPresent(j, "color", color);
    json::putIfPresent(j, "href", href);
    json::putIfPresent(j, "font", font);
    json::putIfPresent(j, "size", size);
    json::putIfPresent(j, "length", length);
    j["submenuLevel"] = submenuLevel;
    j["isDisabled"] = isDisabled;
    j["isAlternate"] = isAlternate;
    j["isSeparator"] = isSeparator;
    j["showInMenuBarOnly"] = showInMenuBarOnly;
    return j;
}

} // namespace quillpane
