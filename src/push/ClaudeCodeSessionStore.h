#pragma once

#include "push/AgentSessionStore.h"
#include "push/ClaudeCodeSession.h"

namespace quillpane {

// The live Claude Code sessions of this process.
class ClaudeCodeSessionStore : public AgentSessionStore<ClaudeCodeSession>
{
public:
    // Created on first use (safely under concurrent first use) and never released.
    static ClaudeCodeSessionStore &shared();
};

} // namespace quillpane
