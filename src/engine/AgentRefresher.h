#pragma once

namespace quillpane {

// What the card engine asks of the agent tracking when an AI-agent card is refreshed: read
// every agent history file again and refresh the usage of every enabled agent. Called on the
// main thread; it only starts that work (the figures follow later) and fails nothing towards
// the caller.
class AgentRefresher
{
public:
    virtual ~AgentRefresher() = default;
    virtual void refreshAll() = 0;
};

} // namespace quillpane
