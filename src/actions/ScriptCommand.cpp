#include "actions/ScriptCommand.h"

#include <QFileInfo>
#include <QString>

namespace quillpane {

ScriptCommand::Resolution ScriptCommand::resolve(const ActionExec &exec, const ActionContext &context)
{
    if (!exec.path)
        return { std::nullopt, "No script path specified" };

    // A value from card data or the form may name a file but never walk the tree: the
    // path's folders are the action author's, not the data's.
    bool escapes = false;
    const std::string path = context.substitute(*exec.path, [&escapes](const std::string &value) {
        if (value.find('/') != std::string::npos || value == "." || value == "..")
            escapes = true;
        return value;
    });
    if (escapes)
        return { std::nullopt, "Invalid script path: " + path };

    ScriptCommand command;
    command.program = path;
    if (exec.args) {
        command.arguments.reserve(exec.args->size());
        for (const std::string &argument : *exec.args)
            command.arguments.push_back(context.substitute(argument));
    }
    command.workingDirectory = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return { std::move(command), {} };
}

} // namespace quillpane
