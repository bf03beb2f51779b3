#pragma once

#include "engine/AgentRefresher.h"

namespace quillpane {

// Agent refresh while no agent tracking is installed: nothing to read.
class NullAgentRefresher : public AgentRefresher
{
public:
    void refreshAll() override { }
};

} // namespace quillpane
