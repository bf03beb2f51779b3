#pragma once

#include <optional>
#include <string>

namespace quillpane {

// One enabled agent as the agent manager keeps it.
struct AgentInstallation
{
    std::string trackerId;
    // The tracker's folder as declared ("~/.claude"), tilde kept.
    std::string directory;
    // Absolute path of the history file when the agent was enabled.
    std::string historyFile;
    // The folder access the user granted; here the granted path itself.
    std::optional<std::string> bookmarkData;
    bool isEnabled = true;

    bool operator==(const AgentInstallation &) const = default;
};

} // namespace quillpane
