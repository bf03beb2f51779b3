#pragma once

#include "push/AgentSessionStore.h"
#include "push/ClaudeCodeSession.h"

namespace quillpane {

// The live Claude Code sessions of this process; one, built by the program's wiring.
class ClaudeCodeSessionStore : public AgentSessionStore<ClaudeCodeSession>
{
};

} // namespace quillpane
