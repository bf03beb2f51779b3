#include "actions/ActionExecutor.h"

#include <QTimer>

namespace quillpane {

void ActionExecutor::executeScript(const ActionExec &exec, const ActionContext &context, QObject *receiver,
                                   Completion done)
{
    (void)exec;
    (void)context;
    (void)receiver;
    QTimer::singleShot(0, this, [done = std::move(done)] { done(ActionOutcome::failure("Failed to run script: not built yet")); });
}

std::string ActionExecutor::signalMessage(int signal, std::string_view standardError)
{
    return "Terminated by signal " + std::to_string(signal) + ": " + std::string(standardError);
}

} // namespace quillpane
