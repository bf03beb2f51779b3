#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quillpane {

// Seconds since 1970 as the history files give them, fraction kept exactly.
using AgentTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// One prompt read from an agent's history file.
struct AgentMessage
{
    AgentTime timestamp;
    std::string sessionId;
    std::string text;
    std::optional<std::string> project;

    // "<sessionId>-<seconds>", the seconds in their shortest exact form with ".0" kept: "s7-90.5".
    std::string id() const;
    bool operator==(const AgentMessage &) const = default;
};

} // namespace quillpane
