/*
 * One table of ten presets backs every conversion: presetOf indexes it by the enum's numeric
 * value, while the conversions from seconds scan it, exactly for refreshIntervalFromSeconds and
 * the JSON read, and by distance for closestRefreshInterval. The JSON form is the preset's plain
 * number of seconds.
 */
#include "model/records/RefreshInterval.h"

#include "model/Json.h"

#include <array>
#include <cmath>

namespace quillpane {

namespace {

struct Preset
{
    RefreshInterval interval;
    double seconds;
    std::string_view shortName;
    std::string_view displayName;
};

// Rows must stay in the enum's declaration order, since presetOf uses the enum value as the index:
// oneHour is case 5, and row 5 holds 3600.
constexpr std::array<Preset, 10> kPresets { {
    { RefreshInterval::thirtySeconds, 30, "30s", "30 seconds" },
    { RefreshInterval::oneMinute, 60, "1m", "1 minute" },
    { RefreshInterval::fiveMinutes, 300, "5m", "5 minutes" },
    { RefreshInterval::fifteenMinutes, 900, "15m", "15 minutes" },
    { RefreshInterval::thirtyMinutes, 1800, "30m", "30 minutes" },
    { RefreshInterval::oneHour, 3600, "1h", "1 hour" },
    { RefreshInterval::threeHours, 10800, "3h", "3 hours" },
    { RefreshInterval::sixHours, 21600, "6h", "6 hours" },
    { RefreshInterval::twelveHours, 43200, "12h", "12 hours" },
    { RefreshInterval::twentyFourHours, 86400, "24h", "24 hours" },
} };

const Preset &presetOf(RefreshInterval interval)
{
    return kPresets[static_cast<std::size_t>(interval)];
}

} // namespace

const std::vector<RefreshInterval> &allRefreshIntervals()
{
    // Built once, on the first call, from the table's order, so the list runs from the shortest
    // preset to the longest.
    static const std::vector<RefreshInterval> all = [] {
        std::vector<RefreshInterval> out;
        for (const auto &p : kPresets)
            out.push_back(p.interval);
        return out;
    }();
    return all;
}

double seconds(RefreshInterval interval)
{
    return presetOf(interval).seconds;
}

std::optional<RefreshInterval> refreshIntervalFromSeconds(double seconds)
{
    for (const auto &p : kPresets)
        if (p.seconds == seconds)
            return p.interval;
    return std::nullopt;
}

std::string_view shortName(RefreshInterval interval)
{
    return presetOf(interval).shortName;
}

std::string_view displayName(RefreshInterval interval)
{
    return presetOf(interval).displayName;
}

RefreshInterval closestRefreshInterval(double seconds)
{
    RefreshInterval best = RefreshInterval::thirtySeconds;
    // The search starts from the first preset, and only a strictly smaller distance replaces it.
    // For 45 seconds, both 30 and 60 are 15 away, so thirtySeconds stays.
    double bestDistance = std::fabs(kPresets[0].seconds - seconds);
    for (std::size_t i = 1; i < kPresets.size(); ++i) {
        const double distance = std::fabs(kPresets[i].seconds - seconds);
        // NaN distances never compare smaller, so NaN keeps the first preset.
        if (distance < bestDistance) {
            best = kPresets[i].interval;
            bestDistance = distance;
        }
    }
    return best;
}

Json toJson(RefreshInterval interval)
{
    return Json(seconds(interval));
}

RefreshInterval refreshIntervalFromJson(const Json &value, const std::string &path)
{
    // Unlike closestRefreshInterval, nothing is rounded here: 45 fails the read, and the message
    // describes the value as it was found.
    const double s = json::asDouble(value, path);
    if (auto interval = refreshIntervalFromSeconds(s))
        return *interval;
    json::fail(path, "cannot initialize RefreshInterval from invalid value " + json::describe(value));
}

} // namespace quillpane
