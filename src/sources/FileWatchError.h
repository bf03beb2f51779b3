#pragma once

#include <stdexcept>
#include <string>

namespace quillpane {

// Why a watched file could not be started or read. what() is the message a card shows.
class FileWatchError : public std::runtime_error
{
public:
    enum class Kind {
        readFailed,
        bookmarkResolutionFailed,
        bookmarkStale,
        fileNotFound,
        accessDenied,
    };

    static FileWatchError readFailed(std::string reason);
    static FileWatchError bookmarkResolutionFailed()
    {
        return FileWatchError(Kind::bookmarkResolutionFailed, {});
    }
    static FileWatchError bookmarkStale() { return FileWatchError(Kind::bookmarkStale, {}); }
    static FileWatchError fileNotFound() { return FileWatchError(Kind::fileNotFound, {}); }
    static FileWatchError accessDenied() { return FileWatchError(Kind::accessDenied, {}); }

    Kind kind() const { return m_kind; }
    // The cause carried by readFailed; empty for the other kinds.
    const std::string &reason() const { return m_reason; }
    std::string message() const { return what(); }
    // The user has to choose the file again to get it back.
    bool needsReauthorization() const
    {
        return m_kind == Kind::bookmarkStale || m_kind == Kind::accessDenied;
    }

    bool operator==(const FileWatchError &other) const
    {
        return m_kind == other.m_kind && m_reason == other.m_reason;
    }

private:
    FileWatchError(Kind kind, std::string reason);

    Kind m_kind;
    std::string m_reason;
};

} // namespace quillpane
