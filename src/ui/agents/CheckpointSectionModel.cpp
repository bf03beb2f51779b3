/*
 * Builds the checkpoint section's model from the checkpoints, whether one is being created, and
 * the last failure message. The progress indicator and the create button exclude each other, as do
 * the menu and the empty text. Only the first maxRows checkpoints get rows, each with its
 * formatted date.
 */
#include "ui/agents/CheckpointSectionModel.h"

#include "model/Text.h"
#include "ui/agents/AgentDateFormatter.h"

#include <algorithm>

namespace quillpane {

namespace {

// Shortens a failure message. Blank lines are dropped and the rest are trimmed and joined with
// newlines, up to maxFailureLines lines and then maxFailureCharacters code points. An ellipsis is
// appended whenever anything was cut.
std::string failureText(const std::string &message)
{
    std::string shown;
    std::size_t lines = 0;
    bool cut = false;
    for (const std::string_view line : text::splitLines(message)) {
        const std::string kept = text::trimmed(line);
        if (kept.empty())
            continue;
        // Reaching the limit with another non-blank line still to come marks the text as cut. A
        // message with exactly maxFailureLines non-blank lines is not cut.
        if (lines == CheckpointSectionModel::maxFailureLines) {
            cut = true;
            break;
        }
        if (!shown.empty())
            shown += '\n';
        shown += kept;
        ++lines;
    }
    // Counting in UTF-32 cuts at a code point, so a multibyte UTF-8 character is never split.
    const std::u32string characters = text::toUtf32(shown);
    if (characters.size() > CheckpointSectionModel::maxFailureCharacters) {
        shown = text::fromUtf32(std::u32string_view(characters).substr(0, CheckpointSectionModel::maxFailureCharacters));
        cut = true;
    }
    // The ellipsis is added after the cut, so a shortened text is one code point over
    // maxFailureCharacters.
    if (cut)
        shown += "\u2026";
    return shown;
}

} // namespace

CheckpointSectionModel checkpointSectionModel(const std::vector<Checkpoint> &checkpoints, bool isCreating,
                                              const AgentDateFormatter &dates, const std::optional<std::string> &failure)
{
    CheckpointSectionModel model;
    // Without a failure, failureText keeps its default.
    if (failure)
        model.failureText = failureText(*failure);
    model.showsProgress = isCreating;
    model.showsCreateButton = !isCreating;
    model.showsMenu = !checkpoints.empty();
    model.showsEmptyText = checkpoints.empty();
    // Rows follow the given order and stop at maxRows. showsMenu and showsEmptyText still reflect
    // the full list.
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
