#pragma once

#include <chrono>
#include <string>

namespace quillpane {

// One git checkpoint of a project, as a listing of its refs found it.
struct Checkpoint
{
    // The full ref name, e.g. refs/Quillpane-snapshots/myproject/2025-03-01_14-05-09; identifies it.
    std::string id;
    // The moment named by the ref's last component, read in local time.
    std::chrono::sys_seconds date {};
    // The commit's abbreviated object name as git's listing gave it.
    std::string commitHash;
    // The project name under which it was listed.
    std::string projectName;

    bool operator==(const Checkpoint &) const = default;
};

} // namespace quillpane
