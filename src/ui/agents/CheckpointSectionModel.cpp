#include "ui/agents/CheckpointSectionModel.h"

#include "ui/agents/AgentDateFormatter.h"

#include <algorithm>

namespace quillpane {

CheckpointSectionModel checkpointSectionModel(const std::vector<Checkpoint> &checkpoints, bool isCreating,
                                              const AgentDateFormatter &dates)
{
    CheckpointSectionModel model;
    model.showsProgress = isCreating;
    model.showsCreateButton = !isCreating;
    model.showsMenu = !checkpoints.empty();
    model.showsEmptyText = checkpoints.empty();
    const std::size_t count = std::min(checkpoints.size(), CheckpointSectionModel::maxRows);
    for (std::size_t i = 0; i < count; ++i) {
        const Checkpoint &c = checkpoints[i];
        model.rows.push_back({ c.id, dates.checkpointDate(c.date), c.commitHash });
    }
    return model;
}

std::string clearCheckpointsMessage(const std::string &projectName)
{
    return "This will delete all checkpoints for " + projectName + ". This cannot be undone.";
}

} // namespace quillpane
