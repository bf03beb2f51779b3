#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillpane {

// Tokens and cost of some span of agent work. Token sums saturate rather than wrap, so one
// corrupt huge count cannot turn the totals negative.
struct AgentUsageStats
{
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    // Claude: tokens written to the prompt cache. Codex: reasoning output tokens.
    std::int64_t cacheCreationTokens = 0;
    // Claude: tokens read from the prompt cache. Codex: cached input tokens.
    std::int64_t cacheReadTokens = 0;
    double totalCost = 0;
    // Claude: counted assistant replies. Codex: sessions.
    std::int64_t requestCount = 0;

    void add(const AgentUsageStats &other);
    bool operator==(const AgentUsageStats &) const = default;
};

// Totals keyed by model name.
using ModelUsage = std::map<std::string, AgentUsageStats>;

// One usage computation: today, everything, and the last seven local days oldest first.
struct AgentUsageSummary
{
    AgentUsageStats today;
    AgentUsageStats total;
    std::vector<AgentUsageStats> last7Days = std::vector<AgentUsageStats>(7);

    bool operator==(const AgentUsageSummary &) const = default;
};

} // namespace quillpane
