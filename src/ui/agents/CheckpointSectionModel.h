#pragma once

// What the checkpoint section shows for one project: a pure function of the manager's listing,
// whether a creation from the section is running, the last failure of an operation started
// there, and the date formatter.

#include "agents/Checkpoint.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class AgentDateFormatter;

struct CheckpointRowModel
{
    std::string id;
    std::string dateText;
    std::string commitHash;

    bool operator==(const CheckpointRowModel &) const = default;
};

struct CheckpointSectionModel
{
    static constexpr std::size_t maxRows = 5;
    // A failure is shown whole up to this many lines and characters (git may say a lot).
    static constexpr std::size_t maxFailureLines = 8;
    static constexpr std::size_t maxFailureCharacters = 600;

    // While a creation runs, the progress indicator stands where the create button was.
    bool showsProgress = false;
    bool showsCreateButton = true;
    // The "Clear All Checkpoints" menu.
    bool showsMenu = false;
    // "No checkpoints yet" when there are no rows.
    bool showsEmptyText = true;
    // The newest first, at most maxRows.
    std::vector<CheckpointRowModel> rows;
    // Why the last checkpoint taken or restored from the section failed, in git's own words
    // (blank lines dropped, bounded); empty when it did not.
    std::string failureText;

    bool operator==(const CheckpointSectionModel &) const = default;
};

CheckpointSectionModel checkpointSectionModel(const std::vector<Checkpoint> &checkpoints, bool isCreating,
                                              const AgentDateFormatter &dates,
                                              const std::optional<std::string> &failure = std::nullopt);

// The clear confirmation's message, the project's name as given.
std::string clearCheckpointsMessage(const std::string &projectName);

} // namespace quillpane
