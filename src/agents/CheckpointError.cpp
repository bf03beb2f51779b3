/*
 * Builds the user-facing text for each kind and keeps it as what(), while the bare detail is
 * stored apart for detail() and for equality.
 */
#include "agents/CheckpointError.h"

namespace quillpane {

namespace {

std::string describe(CheckpointError::Kind kind, const std::string &detail)
{
    switch (kind) {
    case CheckpointError::Kind::gitFailed:
        return "Git error: " + detail;
    case CheckpointError::Kind::notAGitRepo:
        return "Project directory is not a git repository";
    case CheckpointError::Kind::directoryNotFound:
        return "Project directory does not exist";
    case CheckpointError::Kind::launchFailed:
        // For launchFailed, the system's message itself is the text.
        break;
    }
    return detail;
}

} // namespace

CheckpointError::CheckpointError(Kind kind, std::string detail)
    : std::runtime_error(describe(kind, detail))
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

} // namespace quillpane
