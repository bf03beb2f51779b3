#pragma once

// What an agent card shows: a pure function of the agent's tracker id, its metrics entry (none
// while loading), the current time and the date formatter. The widgets only paint it.

#include "agents/AgentMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class AgentDateFormatter;
struct AgentMetrics;

// A figure with its caption and symbol.
struct StatItemModel
{
    std::string value;
    std::string label;
    std::string icon;

    bool operator==(const StatItemModel &) const = default;
};

// A token kind and its count.
struct TokenBreakdown
{
    std::string label;
    std::int64_t count = 0;

    // "999", "1K", "2K" for 1500, "1000K", "1.0M": whole thousands, where formatTokenCount
    // writes a decimal.
    static std::string formattedCount(std::int64_t count);
    bool operator==(const TokenBreakdown &) const = default;
};

enum class AgentSessionLine { none, current, lastActive };

// The tracker's look, or the fallbacks for an id no tracker has.
struct AgentLook
{
    std::string name;
    std::string icon;
    // A colour name of the colour table.
    std::string color;

    bool operator==(const AgentLook &) const = default;
};

struct AgentCardModel
{
    AgentLook look;
    bool showsLive = false;
    // No metrics entry yet: the loading row instead of the metrics column.
    bool loading = true;

    StatItemModel cost;
    StatItemModel tokens;
    bool showsTokenKinds = false;
    std::vector<TokenBreakdown> tokenKinds;
    bool showsCostHistory = false;
    // One cost per day, oldest first.
    std::vector<double> chartData;
    std::string costCaption;

    AgentSessionLine sessionLine = AgentSessionLine::none;
    // "Current session: 12 msgs" or "Last active: 5 min. ago".
    std::string sessionText;
    // "• Started 1h 5m ago", beside a current session.
    std::optional<std::string> sessionStarted;

    // The checkpoint section's project, while the agent works in one.
    std::optional<std::string> projectName;
    std::optional<std::string> projectDirectory;

    bool operator==(const AgentCardModel &) const = default;
};

AgentLook agentLook(const std::string &trackerId);
// Active less than five minutes ago, or at a time still to come.
bool isAgentLive(const std::optional<AgentTime> &lastActivity, AgentTime now);

AgentCardModel agentCardModel(const std::string &trackerId, const AgentMetrics *metrics, AgentTime now,
                              const AgentDateFormatter &dates);

} // namespace quillpane
