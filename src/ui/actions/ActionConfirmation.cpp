#include "ui/actions/ActionConfirmation.h"

namespace quillpane {

ActionConfirmation actionConfirmation(const CardAction &action, std::string title,
                                      const std::optional<ScriptCommand> &script)
{
    ActionConfirmation confirmation;
    confirmation.title = std::move(title);
    confirmation.acceptLabel = action.label;
    confirmation.destructive = action.style == ActionStyle::destructive;
    if (script) {
        // Quoted, so that spaces at either end and empty arguments show.
        std::string details = "Runs the program \"" + script->program + "\"";
        if (script->arguments.empty())
            details += "\nwith no arguments";
        for (std::size_t i = 0; i < script->arguments.size(); ++i)
            details += "\nArgument " + std::to_string(i + 1) + ": \"" + script->arguments[i] + "\"";
        details += "\nin the folder \"" + script->workingDirectory + "\"";
        confirmation.details = std::move(details);
    }
    return confirmation;
}

} // namespace quillpane
