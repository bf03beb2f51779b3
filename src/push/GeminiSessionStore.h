#pragma once

#include "push/AgentSessionStore.h"
#include "push/GeminiSession.h"

namespace quillpane {

// The live Gemini CLI sessions of this process.
class GeminiSessionStore : public AgentSessionStore<GeminiSession>
{
public:
    // Created on first use (safely under concurrent first use) and never released.
    static GeminiSessionStore &shared();
};

} // namespace quillpane
