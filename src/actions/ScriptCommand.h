#pragma once

// The command a script action runs, resolved from the action and its context by one pure
// function. The confirmation dialog shows exactly this and the executor runs exactly this.

#include "actions/ActionContext.h"
#include "model/records/ActionExec.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct ScriptCommand
{
    // The substituted script path: the executable itself (no shell, no interpreter).
    std::string program;
    // Each substituted argument, passed as one argument.
    std::vector<std::string> arguments;
    // The program's parent folder.
    std::string workingDirectory;

    // The command, or the failure text when the action cannot run ("No script path
    // specified", "Invalid script path: " + path when a value put into the path holds "/" or
    // is "." or ".."). Does not look at the file system.
    struct Resolution;
    static Resolution resolve(const ActionExec &exec, const ActionContext &context);

    bool operator==(const ScriptCommand &) const = default;
};

struct ScriptCommand::Resolution
{
    std::optional<ScriptCommand> command;
    std::string error; // set exactly when command is not
};

} // namespace quillpane
