#pragma once

// The refresh presets the card editor offers. Records store plain seconds, not presets.

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

enum class RefreshInterval {
    thirtySeconds,
    oneMinute,
    fiveMinutes,
    fifteenMinutes,
    thirtyMinutes,
    oneHour,
    threeHours,
    sixHours,
    twelveHours,
    twentyFourHours,
};

const std::vector<RefreshInterval> &allRefreshIntervals();

double seconds(RefreshInterval interval);
// Exact match of the ten values; 90 gives nullopt.
std::optional<RefreshInterval> refreshIntervalFromSeconds(double seconds);
std::string_view shortName(RefreshInterval interval); // "30s", "1m", ...
std::string_view displayName(RefreshInterval interval); // "30 seconds", ...
// Nearest preset; ties keep the shorter one, NaN gives thirtySeconds.
RefreshInterval closestRefreshInterval(double seconds);

// JSON: the number of seconds; a number that is not one of the ten fails the read.
Json toJson(RefreshInterval interval);
RefreshInterval refreshIntervalFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
