#pragma once

// What the agent settings show: a pure function of the manager's enabled and detected agents,
// its metrics and the current time. The widgets only paint it.

#include "agents/AgentInstallation.h"
#include "agents/AgentMessage.h"
#include "ui/agents/AgentCardModel.h"

#include <map>
#include <string>
#include <vector>

namespace quillpane {

struct AgentMetrics;

struct EnabledAgentRowModel
{
    std::string trackerId;
    AgentLook look;
    // The green dot beside the name: active under five minutes ago.
    bool showsDot = false;
    // "3 messages today • 1 sessions", or "Loading..." without figures.
    std::string activityText;
    // A divider, indented to the text column, follows the row.
    bool dividerAfter = false;

    bool operator==(const EnabledAgentRowModel &) const = default;
};

struct DetectedAgentRowModel
{
    std::string trackerId;
    std::string name;
    std::string icon;
    // As the tracker states it, "~" kept.
    std::string directory;
    bool dividerAfter = false;

    bool operator==(const DetectedAgentRowModel &) const = default;
};

struct AgentSettingsModel
{
    static constexpr int dividerIndent = 52;

    bool showsEnabled = false;
    bool showsAvailable = false;
    bool showsEmptyState = false;
    std::vector<EnabledAgentRowModel> enabled;
    // Detected ids that no tracker has are left out.
    std::vector<DetectedAgentRowModel> available;

    bool operator==(const AgentSettingsModel &) const = default;
};

AgentSettingsModel agentSettingsModel(const std::vector<AgentInstallation> &enabledAgents,
                                      const std::vector<std::string> &detectedAgents,
                                      const std::map<std::string, AgentMetrics> &agentMetrics, AgentTime now);

} // namespace quillpane
