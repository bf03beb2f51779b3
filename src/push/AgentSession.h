#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quillpane {

// One live session of a coding agent as its hook events describe it; each agent's session
// adds what only its hooks report. A value: a route reads a copy from its store, changes it
// and writes it back.
struct AgentSession
{
    std::string sessionId; // also its key in the store
    std::string projectName; // last path component of the agent's working folder, or "Unknown"
    std::string statusText;
    std::string message; // the latest message to the user; empty when there is none
    std::string icon;
    std::string color;
    bool needsAttention = false;
    std::chrono::system_clock::time_point lastUpdated; // drives expiry and ordering
    std::optional<std::string> lastActivity; // the latest tool call, described
    std::optional<std::chrono::system_clock::time_point> startedAt;
    bool stopped = false; // the agent finished its turn and is idle

    bool operator==(const AgentSession &) const = default;
};

} // namespace quillpane
