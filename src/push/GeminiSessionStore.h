#pragma once

#include "push/AgentSessionStore.h"
#include "push/GeminiSession.h"

namespace quillpane {

// The live Gemini CLI sessions of this process; one, built by the program's wiring.
class GeminiSessionStore : public AgentSessionStore<GeminiSession>
{
};

} // namespace quillpane
