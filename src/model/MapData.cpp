/*
 * Converts a map payload: "markers" must be an array, each element is read by MapMarker::fromJson
 * under its indexed path, and the markers are written back in the same order.
 */
#include "model/MapData.h"

#include "model/Json.h"

namespace quillpane {

MapData MapData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    MapData d;
    d.markers = r.requireArray<MapMarker>("markers", &MapMarker::fromJson);
    return d;
}

Json MapData::toJson() const
{
    Json list = Json::array();
    for (const auto &m : markers)
        list.push_back(m.toJson());
    Json j = Json::object();
    j["markers"] = std::move(list);
    return j;
}

} // namespace quillpane
