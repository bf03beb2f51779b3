#pragma once

// What the checkpoint section shows for one project: a pure function of the manager's listing,
// whether a creation from the section is running, and the date formatter.

#include "agents/Checkpoint.h"

#include <cstddef>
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

    // While a creation runs, the progress indicator stands where the create button was.
    bool showsProgress = false;
    bool showsCreateButton = true;
    // The "Clear All Checkpoints" menu.
    bool showsMenu = false;
    // "No checkpoints yet" when there are no rows.
    bool showsEmptyText = true;
    // The newest first, at most maxRows.
    std::vector<CheckpointRowModel> rows;

    bool operator==(const CheckpointSectionModel &) const = default;
};

CheckpointSectionModel checkpointSectionModel(const std::vector<Checkpoint> &checkpoints, bool isCreating,
                                              const AgentDateFormatter &dates);

// The clear confirmation's message, the project's name as given.
std::string clearCheckpointsMessage(const std::string &projectName);

} // namespace quillpane
