/*
 * Converts one map pin, where "lat" and "lng" are required numbers and the three strings are
 * optional.
 */
#include "model/MapMarker.h"

#include "model/Json.h"
#include "model/Text.h"

namespace quillpane {

std::string MapMarker::id() const
{
    // Two pins at the same coordinates get the same id, whatever their labels.
    return text::shortestDouble(lat) + "," + text::shortestDouble(lng);
}

MapMarker MapMarker::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    MapMarker m;
    m.lat = r.requireDouble("lat");
    m.lng = r.requireDouble("lng");
    m.label = r.optionalString("label");
    m.icon = r.optionalString("icon");
    m.color = r.optionalString("color");
    return m;
}

Json MapMarker::toJson() const
{
    Json j = Json::object();
    j["lat"] = lat;
    j["lng"] = lng;
    json::putIfPresent(j, "label", label);
    json::putIfPresent(j, "icon", icon);
    json::putIfPresent(j, "color", color);
    return j;
}

} // namespace quillpane
