/*
 * Builds the texts of two dialogs. One is shown before an action runs, and its details spell out a
 * script's program, arguments and folder, or an HTTP request's target. The other asks before
 * sending a card's credentials to a foreign origin.
 */
#include "ui/actions/ActionConfirmation.h"

namespace quillpane {

ActionConfirmation actionConfirmation(const CardAction &action, std::string title,
                                      const std::optional<ScriptCommand> &script,
                                      const std::optional<ActionRequestTarget> &request)
{
    ActionConfirmation confirmation;
    confirmation.title = std::move(title);
    confirmation.acceptLabel = action.label;
    // Only this dialog can be destructive; the credential question keeps the default false.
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
    } else if (request) {
        // Without an origin the request's text is not shown, only its method.
        confirmation.details = request->origin ? "Sends " + request->text()
                                               : "Sends " + request->method + " to an address not complete yet";
    }
    return confirmation;
}

ActionConfirmation credentialConfirmation(const CardAction &action, const std::string &cardName,
                                          const ActionRequestTarget &request)
{
    ActionConfirmation confirmation;
    const std::string where = request.origin ? request.origin->text() : std::string("this address");
    confirmation.title = "Send the credentials of \u201C" + cardName + "\u201D to " + where + "?";
    confirmation.details = "\u201C" + action.label + "\u201D sends " + request.text() +
        ", which is not the card's own address. If you allow it, the card's actions may send its "
        "credentials there until Quillpane quits.";
    confirmation.acceptLabel = "Allow";
    return confirmation;
}

} // namespace quillpane
