#pragma once

// What the confirmation dialog of an action says, without widgets. A script action's dialog
// also shows the command exactly as it will run, resolved by the same function as the run;
// an HTTP action's the method and the origin its request goes to.

#include "actions/ActionRequestTarget.h"
#include "actions/ScriptCommand.h"
#include "model/records/CardAction.h"

#include <optional>
#include <string>

namespace quillpane {

struct ActionConfirmation
{
    std::string title;
    // Below the title: the script's command, or the HTTP request's method and origin.
    std::string details;
    // The first button; it takes the destructive role for a destructive action.
    std::string acceptLabel;
    bool destructive = false;
    bool operator==(const ActionConfirmation &) const = default;
};

// `title` is the action's confirmation text already expanded (for a script without one, the
// action's label); `script` the resolved command of a script action, `request` where an HTTP
// action's request goes.
ActionConfirmation actionConfirmation(const CardAction &action, std::string title,
                                      const std::optional<ScriptCommand> &script,
                                      const std::optional<ActionRequestTarget> &request = std::nullopt);

// The question asked before an action sends the card's credentials to an origin that is not
// the card's own and that the user has not allowed for it yet.
ActionConfirmation credentialConfirmation(const CardAction &action, const std::string &cardName,
                                          const ActionRequestTarget &request);

} // namespace quillpane
