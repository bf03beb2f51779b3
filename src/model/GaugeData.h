#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The payload of a gauge value. An absent `max`/`min` stays absent; the gauge view reads
// them as 100 and 0.
struct GaugeData
{
    double value = 0;
    std::optional<double> max;
    std::optional<double> min;
    std::optional<std::string> unit;

    static GaugeData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
