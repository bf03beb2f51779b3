#pragma once

#include "push/AgentSession.h"

namespace quillpane {

// One live Gemini CLI session; its hooks report nothing beyond the common shape.
struct GeminiSession : AgentSession
{
    bool operator==(const GeminiSession &) const = default;
};

} // namespace quillpane
