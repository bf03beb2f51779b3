#pragma once

// What the confirmation dialog of an action says, without widgets. A script action's dialog
// also shows the command exactly as it will run, resolved by the same function as the run.

#include "model/records/CardAction.h"
#include "actions/ScriptCommand.h"

#include <optional>
#include <string>

namespace quillpane {

struct ActionConfirmation
{
    std::string title;
    // Below the title: the script's command, or empty.
    std::string details;
    // The first button; it takes the destructive role for a destructive action.
    std::string acceptLabel;
    bool destructive = false;
    bool operator==(const ActionConfirmation &) const = default;
};

// `title` is the action's confirmation text already expanded (for a script without one, the
// action's label); `script` the resolved command of a script action.
ActionConfirmation actionConfirmation(const CardAction &action, std::string title,
                                      const std::optional<ScriptCommand> &script);

} // namespace quillpane
