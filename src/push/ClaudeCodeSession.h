#pragma once

#include "push/AgentSession.h"

namespace quillpane {

// One live Claude Code session, with what its session-start hook reports.
struct ClaudeCodeSession : AgentSession
{
    std::optional<std::string> model;
    std::optional<std::string> permissionMode;

    bool operator==(const ClaudeCodeSession &) const = default;
};

} // namespace quillpane
