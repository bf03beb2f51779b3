/*
 * Converts one list row between JSON and ListItemData: "text" is required and the other strings
 * are optional. A row read from "link" is written back under "url", so a decode followed by an
 * encode renames that key.
 */
#include "model/ListItemData.h"

#include "model/Json.h"

namespace quillpane {

ListItemData ListItemData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    ListItemData item;
    item.text = r.requireString("text");
    item.subtitle = r.optionalString("subtitle");
    item.icon = r.optionalString("icon");
    item.color = r.optionalString("color");
    // "link" is the older spelling; a present "url" wins without "link" being looked at.
    item.url = r.optionalString("url");
    // A present "link" that is not a string still fails here when "url" is absent.
    if (!item.url)
        item.url = r.optionalString("link");
    return item;
}

Json ListItemData::toJson() const
{
    Json j = Json::object();
    j["text"] = text;
    json::putIfPresent(j, "subtitle", subtitle);
    json::putIfPresent(j, "icon", icon);
    json::putIfPresent(j, "color", color);
    json::putIfPresent(j, "url", url);
    return j;
}

} // namespace quillpane
