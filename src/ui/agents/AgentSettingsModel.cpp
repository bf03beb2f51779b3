/*
 * Builds the settings page's rows. Each enabled installation gets a row with its live dot and
 * today's counts, then each detected agent that has a tracker gets a row. The three show flags
 * depend only on whether the two input lists are empty.
 */
#include "ui/agents/AgentSettingsModel.h"

#include "agents/AIAgentTracker.h"
#include "agents/AgentMetrics.h"

namespace quillpane {

AgentSettingsModel agentSettingsModel(const std::vector<AgentInstallation> &enabledAgents,
                                      const std::vector<std::string> &detectedAgents,
                                      const std::map<std::string, AgentMetrics> &agentMetrics, AgentTime now)
{
    AgentSettingsModel model;
    model.showsEnabled = !enabledAgents.empty();
    model.showsAvailable = !detectedAgents.empty();
    // The empty state appears only when both lists are empty, so it never shows beside either
    // section.
    model.showsEmptyState = enabledAgents.empty() && detectedAgents.empty();

    // A row is followed by a divider unless it stands for the same agent as the last row.
    for (const AgentInstallation &installation : enabledAgents) {
        EnabledAgentRowModel row;
        row.trackerId = installation.trackerId;
        row.look = agentLook(installation.trackerId);
        const auto it = agentMetrics.find(installation.trackerId);
        // An installation with no metrics entry yet shows "Loading..." and no dot.
        if (it != agentMetrics.end()) {
            row.showsDot = isAgentLive(it->second.lastActivityTime, now);
            const std::int64_t messages = it->second.todayMessageCount;
            const std::int64_t sessions = it->second.todaySessionCount;
            // Each count is singular only for exactly one, so the two can differ, as in "1 message
            // today • 2 sessions".
            row.activityText = std::to_string(messages) + (messages == 1 ? " message" : " messages") + " today • "
                + std::to_string(sessions) + (sessions == 1 ? " session" : " sessions");
        } else {
            row.activityText = "Loading...";
        }
        row.dividerAfter = installation.trackerId != enabledAgents.back().trackerId;
        model.enabled.push_back(std::move(row));
    }
    for (const std::string &id : detectedAgents) {
        const AIAgentTracker *tracker = findAgentTracker(id);
        if (!tracker)
            continue;
        model.available.push_back(
            { id, tracker->name(), tracker->icon(), tracker->expectedDirectory(), id != detectedAgents.back() });
    }
    return model;
}

} // namespace quillpane
