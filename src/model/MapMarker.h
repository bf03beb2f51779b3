#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// One pin of a map value.
struct MapMarker
{
    double lat = 0;
    double lng = 0;
    std::optional<std::string> label;
    std::optional<std::string> icon;
    std::optional<std::string> color;

    // "lat,lng" in shortest round-trip form ("52.52,13.405", "1.0,2.0"); derived, never coded.
    std::string id() const;

    static MapMarker fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
