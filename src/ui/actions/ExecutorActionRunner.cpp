/*
 * Adapts the ActionRunner interface to ActionExecutor: each of its three calls hands its arguments
 * unchanged to the executor, run() going to execute() and the other two to methods of the same
 * name.
 */
#include "ui/actions/ExecutorActionRunner.h"

#include "actions/ActionExecutor.h"

namespace quillpane {

ExecutorActionRunner::ExecutorActionRunner(ActionExecutor &executor)
    : m_executor(executor)
{
}

void ExecutorActionRunner::run(const CardAction &action, const ActionContext &context, QObject *receiver,
                               std::function<void(ActionOutcome)> done)
{
    // The receiver goes along so the executor can leave out the callback once the receiver is
    // gone.
    m_executor.execute(action, context, receiver, std::move(done));
}

std::optional<URLOrigin> ExecutorActionRunner::credentialsNeedingLeave(const CardAction &action,
                                                                       const ActionContext &context) const
{
    return m_executor.credentialsNeedingLeave(action, context);
}

void ExecutorActionRunner::allowCredentials(const Uuid &cardId, const URLOrigin &origin)
{
    m_executor.allowCredentials(cardId, origin);
}

} // namespace quillpane
