/*
 * Builds the card's model from an agent's metrics entry. The look is filled first, so a loading
 * card still has its name, icon and colour; every other field is filled only once an entry exists.
 * Each section's shows flag is decided from today's usage, the seven-day history or the session
 * fields, so the view can hide rows whose figures are all zero.
 */
#include "ui/agents/AgentCardModel.h"

#include "agents/AIAgentTracker.h"
#include "agents/AgentMetrics.h"
#include "model/Numeric.h"
#include "push/AgentSessionText.h"
#include "model/Text.h"
#include "ui/agents/AgentDateFormatter.h"

#include <algorithm>

namespace quillpane {

namespace {

// The threshold isAgentLive compares the seconds since the last activity against.
constexpr double kLiveSeconds = 300;

std::string dollars(double cost)
{
    return "$" + text::fixedDouble(cost, 2);
}

} // namespace

std::string TokenBreakdown::formattedCount(std::int64_t count)
{
    // The million test runs on the raw count, so 999'999 falls to the thousands branch and is
    // written "1000K".
    if (count >= 1'000'000)
        return text::fixedDouble(static_cast<double>(count) / 1'000'000.0, 1) + "M";
    if (count >= 1000)
        return text::fixedDouble(static_cast<double>(count) / 1000.0, 0) + "K";
    return std::to_string(count);
}

AgentLook agentLook(const std::string &trackerId)
{
    if (const AIAgentTracker *tracker = findAgentTracker(trackerId))
        return { tracker->name(), tracker->icon(), tracker->color() };
    // An id that no registered tracker has shows the id itself as the name, with the brain symbol
    // and orange.
    return { trackerId, "brain", "orange" };
}

bool isAgentLive(const std::optional<AgentTime> &lastActivity, AgentTime now)
{
    // The test is strictly under 300 s, so activity exactly five minutes ago is no longer live.
    // With no activity at all, the agent is never live.
    return lastActivity && (now - *lastActivity).count() < kLiveSeconds;
}

AgentCardModel agentCardModel(const std::string &trackerId, const AgentMetrics *metrics, AgentTime now,
                              const AgentDateFormatter &dates)
{
    AgentCardModel model;
    model.look = agentLook(trackerId);
    // Null metrics leave loading true and every figure empty, so only the look reaches the view.
    if (!metrics)
        return model;
    const AgentMetrics &m = *metrics;
    model.loading = false;
    model.showsLive = isAgentLive(m.lastActivityTime, now);

    const AgentUsageStats &today = m.todayUsage;
    std::int64_t tokens = 0;
    // The four kinds are added with saturatingAdd, so a total past the int64 range does not wrap
    // to a negative count.
    for (std::int64_t part : { today.inputTokens, today.outputTokens, today.cacheCreationTokens, today.cacheReadTokens })
        tokens = numeric::saturatingAdd(tokens, part);
    model.cost = { dollars(today.totalCost), "today", "dollarsign.circle.fill" };
    model.tokens = { formatTokenCount(tokens), "tokens", "number.circle.fill" };

    // The breakdown shows when either tokens or cost is positive. A day with cost but no counted
    // tokens therefore lists four zeros.
    model.showsTokenKinds = tokens > 0 || today.totalCost > 0;
    if (model.showsTokenKinds)
        model.tokenKinds = { { "In", today.inputTokens },
                             { "Out", today.outputTokens },
                             { "CacheR", today.cacheReadTokens },
                             { "CacheW", today.cacheCreationTokens } };

    // The chart appears only if some day cost more than zero. A week of zeros or an empty history
    // leaves chartData empty.
    model.showsCostHistory = std::any_of(m.last7DaysUsage.begin(), m.last7DaysUsage.end(),
                                         [](const AgentUsageStats &day) { return day.totalCost > 0; });
    if (model.showsCostHistory) {
        for (const AgentUsageStats &day : m.last7DaysUsage)
            model.chartData.push_back(day.totalCost);
        // The caption's total comes from totalUsage, not from the sum of the seven days shown in
        // the chart.
        model.costCaption = "Last 7 days • Total: " + dollars(m.totalUsage.totalCost);
    }

    // A current session takes precedence over last activity. With neither, sessionLine stays none
    // and sessionText stays empty.
    if (m.currentSessionStartTime) {
        model.sessionLine = AgentSessionLine::current;
        model.sessionText = "Current session: " + std::to_string(m.currentSessionMessageCount)
            + (m.currentSessionMessageCount == 1 ? " msg" : " msgs");
        // sessionStarted stays unset when sessionAgeText yields nothing.
        if (const auto age = m.sessionAgeText(now))
            model.sessionStarted = "• Started " + *age;
    } else if (m.lastActivityTime) {
        model.sessionLine = AgentSessionLine::lastActive;
        model.sessionText = "Last active: " + dates.relativeTime(*m.lastActivityTime, now);
    }

    if (m.currentProject) {
        // The name is the path's last component. The full path goes to projectDirectory for the
        // checkpoint section.
        model.projectName = lastPathComponent(*m.currentProject);
        model.projectDirectory = *m.currentProject;
    }
    return model;
}

} // namespace quillpane
