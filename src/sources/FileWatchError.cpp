/*
 * Builds FileWatchError values. The private constructor stores the kind and the raw reason, and
 * passes the card text chosen by kind to std::runtime_error, so what() and message() return that
 * text.
 */
#include "sources/FileWatchError.h"

namespace quillpane {

namespace {

std::string messageFor(FileWatchError::Kind kind, const std::string &reason)
{
    switch (kind) {
    case FileWatchError::Kind::readFailed:
        return "Read failed: " + reason;
    case FileWatchError::Kind::bookmarkResolutionFailed:
        return "Cannot access file - bookmark invalid";
    case FileWatchError::Kind::bookmarkStale:
        return "File access expired - please re-select the file";
    case FileWatchError::Kind::fileNotFound:
        return "File not found";
    case FileWatchError::Kind::accessDenied:
        return "Access denied - please re-select the file";
    }
    // Reached only for a Kind value outside the enumerators, which gives an empty message.
    return {};
}

} // namespace

FileWatchError::FileWatchError(Kind kind, std::string reason)
    : std::runtime_error(messageFor(kind, reason))
    , m_kind(kind)
    , m_reason(std::move(reason))
{
}

FileWatchError FileWatchError::readFailed(std::string reason)
{
    return FileWatchError(Kind::readFailed, std::move(reason));
}

} // namespace quillpane
