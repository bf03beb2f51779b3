#pragma once

// The value chips of the notch strip: agent activity and cost, menu-bar items and first lines
// of the cards pinned to the notch, at most four (five when an agent adds its two to three).
// The strip's own presence rule: overrides decide, then the item's flag unless the card
// suppresses items and has no extractions.

#include "agents/AgentMetrics.h"
#include "model/CardState.h"
#include "ui/style/CardColors.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

inline constexpr std::size_t kNotchChipTextLength = 20; // graphemes
inline constexpr double kAgentActiveSeconds = 300;

struct NotchChip
{
    std::string value;
    std::optional<std::string> icon;
    std::optional<SystemColor> color; // the agent's activity colour
    std::optional<std::string> backgroundColor; // the item's menu-bar background text
    std::optional<std::string> textColor; // the item's colour text

    bool operator==(const NotchChip &) const = default;
};

// True when the agent was last active less than five minutes before `now`.
bool isAgentActive(const AgentMetrics &metrics, AgentTime now);

std::vector<NotchChip> notchChips(const std::vector<CardState> &states,
                                  const std::map<std::string, AgentMetrics> &agentMetrics, AgentTime now);

// The left side takes the first half, rounded up.
inline std::size_t leftChipCount(std::size_t chips)
{
    return (chips + 1) / 2;
}

// Its explicit colour, else the background text's, else the colour text's, else white at 85 %;
// the strip is always dark.
QColor chipColor(const NotchChip &chip);

} // namespace quillpane
