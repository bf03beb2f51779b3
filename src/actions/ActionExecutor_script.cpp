/*
 * Runs a script action. executeScript resolves the command with ScriptCommand::resolve, checks
 * that the program file exists, and starts it through ProcessRun with only PATH set in its
 * environment. The process outcome is turned into an ActionOutcome by outcomeOf. The completion
 * lives behind a shared pointer that both the early-failure path and the process callback call,
 * and it is dropped if the given receiver has been destroyed.
 */
#include "actions/ActionExecutor.h"

#include "model/Text.h"
#include "platform/RunLater.h"
#include "sources/ProcessRun.h"
#include "sources/ScriptExecutor.h"

#include <QFileInfo>
#include <QPointer>
#include <QString>

#include <memory>

namespace quillpane {

namespace {

std::string standardErrorText(const std::string &bytes)
{
    // Standard error is shown only when it is valid UTF-8; any other bytes are replaced by a fixed
    // text.
    return text::isValidUtf8(bytes) ? bytes : std::string("Unknown error");
}

ActionOutcome outcomeOf(const ProcessRun::Outcome &run)
{
    using Ending = ProcessRun::Outcome::Ending;
    switch (run.ending) {
    case Ending::exited:
        if (run.exitCode == 0)
            return ActionOutcome::success();
        // A nonzero exit code is reported together with the script's standard error.
        return ActionOutcome::failure("Exit code " + std::to_string(run.exitCode) + ": " +
                                      standardErrorText(run.error));
    case Ending::signalled:
        return ActionOutcome::failure(ActionExecutor::signalMessage(run.signal, standardErrorText(run.error)));
    case Ending::failedToStart:
        return ActionOutcome::failure("Failed to run script: " + run.startError);
    case Ending::outputLimitExceeded:
        // The limit is shown in whole MiB by integer division; for example, 8388608 bytes reads as
        // 8.
        return ActionOutcome::failure("Script output exceeds " +
                                      std::to_string(ProcessRun::defaultMaxOutputBytes / (1024 * 1024)) + " MiB");
    case Ending::timedOut:
    // A timeout and an abandoned run share the generic message below, as does any ending the
    // switch does not list.
    case Ending::abandoned:
        break;
    }
    return ActionOutcome::failure("Failed to run script: the script did not finish");
}

} // namespace

void ActionExecutor::executeScript(const ActionExec &exec, const ActionContext &context, QObject *receiver,
                                   Completion done)
{
    // hasReceiver is kept apart from the QPointer because a null pointer cannot tell "no receiver
    // given" from "receiver destroyed".
    const bool hasReceiver = receiver != nullptr;
    auto finish = std::make_shared<Completion>(
        [hasReceiver, guard = QPointer<QObject>(receiver), done = std::move(done)](ActionOutcome outcome) {
            if (!hasReceiver || guard)
                done(std::move(outcome));
        });
    auto failLater = [this, finish](std::string message) {
        runLater(this,
                 [finish, message = std::move(message)] { (*finish)(ActionOutcome::failure(message)); });
    };

    // What the confirmation showed is what runs: the same resolution, nothing added.
    const ScriptCommand::Resolution resolved = ScriptCommand::resolve(exec, context);
    if (!resolved.command)
        return failLater(resolved.error);
    const ScriptCommand &command = *resolved.command;
    const QFileInfo file(QString::fromStdString(command.program));
    // The existence check uses the resolved program path, and the absolute path of that same file
    // is the one that runs.
    if (!file.exists())
        return failLater("Script not found: " + command.program);

    ProcessRun::Request request;
    request.program = file.absoluteFilePath().toStdString();
    request.arguments = command.arguments;
    request.workingDirectory = command.workingDirectory;
    // The request's environment lists only PATH, set to the script executor's search path.
    request.environment = { { "PATH", std::string(ScriptExecutor::searchPath) } };
    // No time-out: an action runs for as long as it takes, without holding the main thread.
    ProcessRun::start(std::move(request), this,
                      [finish](ProcessRun::Outcome run) { (*finish)(outcomeOf(run)); });
}

std::string ActionExecutor::signalMessage(int signal, std::string_view standardError)
{
    // For example, signal 9 with standard error "boom" gives "Terminated by signal 9: boom".
    return "Terminated by signal " + std::to_string(signal) + ": " + std::string(standardError);
}

} // namespace quillpane
