/*
 * Converts a menu payload to and from JSON. fromJson reads each row through
 * MenuItemData::fromJson, and toJson writes the rows back in the same order under the same keys.
 */
#include "model/MenuData.h"

#include "model/Json.h"

namespace quillpane {

MenuData MenuData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    MenuData d;
    d.items = r.requireArray<MenuItemData>("items", &MenuItemData::fromJson);
    // Required, but nothing here checks it against items.size(), so a count larger than the list
    // or below zero is kept as sent.
    d.headerItemCount = r.requireInt64("headerItemCount");
    d.compact = r.optionalBool("compact");
    return d;
}

Json MenuData::toJson() const
{
    Json list = Json::array();
    for (const auto &item : items)
        list.push_back(item.toJson());
    Json j = Json::object();
    j["items"] = std::move(list);
    j["headerItemCount"] = headerItemCount;
    json::putIfPresent(j, "compact", compact);
    return j;
}

} // namespace quillpane
