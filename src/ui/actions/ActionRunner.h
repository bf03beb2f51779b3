#pragma once

// What the action views ask of the action runner: run one action with its context and hand
// back the outcome. The program's runner is the action executor (ExecutorActionRunner);
// tests put a fake in its place. Templates and script commands are expanded by the pure
// functions the executor itself uses (ActionContext::substitute, ScriptCommand::resolve).

#include "actions/ActionContext.h"
#include "actions/ActionOutcome.h"
#include "sources/URLOrigin.h"
#include "model/records/CardAction.h"

#include <functional>
#include <optional>

class QObject;

namespace quillpane {

class ActionRunner
{
public:
    virtual ~ActionRunner() = default;

    // Runs the action (its refresh and notification included) and then calls `done` once, on
    // the main thread and never from within this call; not at all once `receiver` is gone.
    virtual void run(const CardAction &action, const ActionContext &context, QObject *receiver,
                     std::function<void(ActionOutcome)> done) = 0;

    // The origin to which the run would send the card's credentials without the user's leave
    // (the run then sends nothing), or nothing when it needs none.
    virtual std::optional<URLOrigin> credentialsNeedingLeave(const CardAction &action,
                                                             const ActionContext &context) const = 0;
    // The user's leave: the card's credentials may go to that origin until the program quits.
    virtual void allowCredentials(const Uuid &cardId, const URLOrigin &origin) = 0;
};

} // namespace quillpane
