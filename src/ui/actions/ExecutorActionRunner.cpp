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
    m_executor.execute(action, context, receiver, std::move(done));
}

} // namespace quillpane
