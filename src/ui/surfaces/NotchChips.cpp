/*
 * Builds the chip list for the collapsed notch strip from the cards pinned to the notch and the
 * agents' metrics, and picks each chip's colour. Cards are walked in order. One whose agent
 * tracker has metrics gives an Active or Idle chip and, with a positive cost today, a cost chip.
 * Otherwise a simple result gives its first line and a structured result gives one chip per item
 * the strip shows. The walk stops once four chips are gathered, though an agent card can add its
 * two to three and reach five.
 */
#include "ui/surfaces/NotchChips.h"

#include "model/Text.h"
#include "model/records/CardSource.h"

#include <algorithm>
#include <cstdio>

namespace quillpane {

namespace {

// Two decimals after a dollar sign, so 3.456 gives "$3.46".
std::string costText(double cost)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "$%.2f", cost);
    return buffer;
}

// The first non-empty piece between newlines; the whole text when there is none.
std::string firstLine(const std::string &text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            return text.substr(start, end - start);
        // Skips past the newline itself.
        start = end + 1;
    }
    return text;
}

// Overrides decide; otherwise the item's flag, unless a card without extractions suppresses.
bool shownInStrip(const CardConfig &config, const CardData &item)
{
    if (const auto it = config.menuBarItemOverrides.find(item.title); it != config.menuBarItemOverrides.end())
        return it->second;
    const bool suppressed = config.jsonPathExtractions.empty() && config.menuBarSuppressed;
    return !suppressed && item.menuBar;
}

} // namespace

bool isAgentActive(const AgentMetrics &metrics, AgentTime now)
{
    // A missing activity time means idle; otherwise the elapsed time's count is compared with
    // kAgentActiveSeconds.
    return metrics.lastActivityTime && (now - *metrics.lastActivityTime).count() < kAgentActiveSeconds;
}

std::vector<NotchChip> notchChips(const std::vector<CardState> &states,
                                  const std::map<std::string, AgentMetrics> &agentMetrics, AgentTime now)
{
    std::vector<NotchChip> chips;
    for (const CardState &state : states) {
        if (!state.config.showInNotch)
            continue;
        const std::optional<std::string> trackerId = state.config.source.aiAgentTrackerId();
        // No tracker id, or no metrics for it, falls through to the card's own result.
        const auto metrics = trackerId ? agentMetrics.find(*trackerId) : agentMetrics.end();
        if (metrics != agentMetrics.end()) {
            const AgentMetrics &m = metrics->second;
            if (isAgentActive(m, now))
                chips.push_back({ "Active", "circle.fill", SystemColor::green, {}, {} });
            else
                chips.push_back({ "Idle", "circle", SystemColor::gray, {}, {} });
            if (m.todayUsage.totalCost > 0)
                chips.push_back({ costText(m.todayUsage.totalCost), "dollarsign.circle", {}, {}, {} });
            if (chips.size() > 3)
                return chips;
            // An agent card shows only its status and cost chips, never its result.
            continue;
        }
        if (const auto *simple = state.result.asSimple()) {
            // A simple result shows only when the default menu-bar flag is set.
            if (state.config.defaultMenuBar)
                chips.push_back(
                    { text::graphemePrefix(firstLine(simple->text), kNotchChipTextLength), {}, {}, {}, {} });
        } else if (const auto *structured = state.result.asStructured()) {
            for (const CardData &item : structured->items) {
                if (!shownInStrip(state.config, item))
                    continue;
                // Menu-bar text and icon take precedence over the item's formatted value and icon;
                // colours travel as text for chipColor to resolve.
                const std::string text = item.menuBarText ? *item.menuBarText : item.formattedValue();
                chips.push_back({ text::graphemePrefix(text, kNotchChipTextLength),
                                  item.menuBarIcon ? item.menuBarIcon : item.icon,
                                  {},
                                  item.menuBarBackground,
                                  item.color });
                if (chips.size() >= 4)
                    return chips;
            }
        }
        if (chips.size() > 3)
            return chips;
    }
    return chips;
}

QColor chipColor(const NotchChip &chip)
{
    if (chip.color)
        return systemColor(*chip.color).dark;
    if (const auto background = colorFromString(chip.backgroundColor))
        return background->dark;
    if (const auto text = colorFromString(chip.textColor))
        return text->dark;
    return withAlpha(Qt::white, 0.85);
}

} // namespace quillpane
