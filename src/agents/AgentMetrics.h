#pragma once

#include "agents/AgentMessage.h"
#include "agents/AgentUsageStats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// One agent's activity and usage figures, as the agent views show them.
struct AgentMetrics
{
    std::int64_t todayMessageCount = 0;
    std::int64_t todaySessionCount = 0;
    std::optional<std::string> currentSessionId;
    std::int64_t currentSessionMessageCount = 0;
    std::optional<AgentTime> currentSessionStartTime;
    std::optional<AgentTime> lastActivityTime;
    std::optional<std::string> currentProject;
    // Index 0 is six local days before today, index 6 today.
    std::vector<std::int64_t> last7DaysCounts = std::vector<std::int64_t>(7, 0);
    AgentUsageStats todayUsage;
    AgentUsageStats totalUsage;
    std::vector<AgentUsageStats> last7DaysUsage = std::vector<AgentUsageStats>(7);

    // "12m ago", "2h 5m ago"; none without a session start.
    std::optional<std::string> sessionAgeText(AgentTime now) const;
    bool operator==(const AgentMetrics &) const = default;
};

// "999", "1.0K", "1000.0K" (thresholds tested in that order), "2.5M".
std::string formatTokenCount(std::int64_t count);

} // namespace quillpane
