#pragma once

#include <stdexcept>
#include <string>

namespace quillpane {

// Why an agent's history file could not be watched. Error domain "AIAgent"; what() is the
// description.
class AgentWatchError : public std::runtime_error
{
public:
    static constexpr const char *kDomain = "AIAgent";

    enum Code {
        cannotAccessDirectory = 1,
        historyFileNotFound = 2,
        cannotOpenForMonitoring = 3,
    };

    static AgentWatchError accessDenied();
    static AgentWatchError notFound(const std::string &path);
    static AgentWatchError cannotMonitor();

    Code code() const { return m_code; }

private:
    AgentWatchError(Code code, const std::string &description);

    Code m_code;
};

} // namespace quillpane
