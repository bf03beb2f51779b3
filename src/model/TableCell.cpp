/*
 * Reads and writes one table cell as a JSON object. The required "value" holds the cell's text,
 * and color, icon and badge are optional members read and written under the same keys.
 */
#include "model/TableCell.h"

#include "model/Json.h"

namespace quillpane {

TableCell TableCell::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    TableCell c;
    c.value = r.requireString("value");
    c.color = r.optionalString("color");
    c.icon = r.optionalString("icon");
    c.badge = r.optionalBool("badge");
    return c;
}

Json TableCell::toJson() const
{
    Json j = Json::object();
    j["value"] = value;
    json::putIfPresent(j, "color", color);
    json::putIfPresent(j, "icon", icon);
    json::putIfPresent(j, "badge", badge);
    return j;
}

} // namespace quillpane
