#pragma once

#include "model/JsonFwd.h"
#include "model/MapMarker.h"

#include <string>
#include <vector>

namespace quillpane {

// The payload of a map value: its pins in drawing order ("markers" is required, may be empty).
struct MapData
{
    std::vector<MapMarker> markers;

    static MapData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
