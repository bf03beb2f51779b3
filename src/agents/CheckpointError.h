#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace quillpane {

// Why a checkpoint could not be made or restored. what() is the text shown to the user.
class CheckpointError : public std::runtime_error
{
public:
    enum class Kind {
        gitFailed, // "Git error: " + detail
        notAGitRepo, // not reported: outside a repository git's own message is the error
        directoryNotFound, // "Project directory does not exist"
        launchFailed, // git could not be started: the system's message, unchanged
    };

    static CheckpointError gitFailed(std::string detail) { return { Kind::gitFailed, std::move(detail) }; }
    static CheckpointError notAGitRepo() { return { Kind::notAGitRepo, {} }; }
    static CheckpointError directoryNotFound() { return { Kind::directoryNotFound, {} }; }
    static CheckpointError launchFailed(std::string message)
    {
        return { Kind::launchFailed, std::move(message) };
    }

    Kind kind() const { return m_kind; }
    // git's message (gitFailed) or the system's (launchFailed); empty for the other kinds.
    const std::string &detail() const { return m_detail; }
    std::string message() const { return what(); }

    bool operator==(const CheckpointError &other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    CheckpointError(Kind kind, std::string detail);

    Kind m_kind;
    std::string m_detail;
};

} // namespace quillpane
