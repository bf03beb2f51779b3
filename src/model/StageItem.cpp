/*
 * Reads and writes one stage as a JSON object. Name and status go through the required readers and
 * are always written, while label, icon and color go through the optional readers and
 * putIfPresent.
 */
#include "model/StageItem.h"

#include "model/Json.h"

namespace quillpane {

StageItem StageItem::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    StageItem s;
    // The status is stored verbatim; StageStatus classifies it later.
    s.name = r.requireString("name");
    s.status = r.requireString("status");
    s.label = r.optionalString("label");
    s.icon = r.optionalString("icon");
    s.color = r.optionalString("color");
    return s;
}

Json StageItem::toJson() const
{
    Json j = Json::object();
    j["name"] = name;
    j["status"] = status;
    json::putIfPresent(j, "label", label);
    json::putIfPresent(j, "icon", icon);
    json::putIfPresent(j, "color", color);
    return j;
}

} // namespace quillpane
