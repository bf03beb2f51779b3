/*
 * Turns agent figures into short display text: how long ago a session started, and token counts
 * shortened with K or M.
 */
#include "agents/AgentMetrics.h"

#include "model/Numeric.h"
#include "model/Text.h"

namespace quillpane {

std::optional<std::string> AgentMetrics::sessionAgeText(AgentTime now) const
{
    if (!currentSessionStartTime)
        return std::nullopt;
    const double seconds = (now - *currentSessionStartTime).count();
    // Whole minutes are split into hours from 60 upward: 7500 s is 125 minutes, giving "2h 5m
    // ago"; 3540 s is 59, giving "59m ago".
    const std::int64_t minutes = numeric::saturatingInt64(seconds / 60.0);
    if (minutes > 59)
        return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m ago";
    return std::to_string(minutes) + "m ago";
}

// Checking the million threshold first keeps 1000000 from showing as "1000.0K" and gives "1.0M"
// instead.
std::string formatTokenCount(std::int64_t count)
{
    if (count >= 1'000'000)
        return text::fixedDouble(static_cast<double>(count) / 1'000'000.0, 1) + "M";
    if (count < 1000)
        return std::to_string(count);
    return text::fixedDouble(static_cast<double>(count) / 1000.0, 1) + "K";
}

} // namespace quillpane
