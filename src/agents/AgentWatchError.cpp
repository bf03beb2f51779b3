/*
 * Each factory pairs one error code with a fixed description, which becomes what(). Only notFound
 * puts a value, the path, into its text.
 */
#include "agents/AgentWatchError.h"

namespace quillpane {

AgentWatchError::AgentWatchError(Code code, const std::string &description)
    : std::runtime_error(description)
    , m_code(code)
{
}

AgentWatchError AgentWatchError::accessDenied()
{
    return AgentWatchError(cannotAccessDirectory, "Cannot access directory");
}

AgentWatchError AgentWatchError::notFound(const std::string &path)
{
    return AgentWatchError(historyFileNotFound, "History file not found at " + path);
}

AgentWatchError AgentWatchError::cannotMonitor()
{
    return AgentWatchError(cannotOpenForMonitoring, "Cannot open file for monitoring");
}

} // namespace quillpane
