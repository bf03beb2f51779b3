#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of a metric delta value. Nothing is computed here: a change the sender did
// not give stays absent (the view derives it from `previous`).
struct MetricDeltaData
{
    double current = 0;
    std::optional<double> previous;
    std::optional<double> delta;
    std::optional<double> deltaPercent;
    std::optional<std::string> format;
    std::optional<std::string> period;
    std::optional<bool> showPercent;
    std::optional<bool> invertColors;
    std::optional<std::string> suffix;
    std::optional<std::vector<double>> sparkline;

    static MetricDeltaData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
