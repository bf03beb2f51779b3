/*
 * Builds a message's identity text from its session id and its timestamp in seconds.
 */
#include "agents/AgentMessage.h"

#include "model/Text.h"

namespace quillpane {

std::string AgentMessage::id() const
{
    return sessionId + "-" + text::shortestDouble(timestamp.time_since_epoch().count());
}

} // namespace quillpane
