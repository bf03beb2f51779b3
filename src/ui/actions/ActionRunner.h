#pragma once

// What the action views ask of the action runner: run an action, expand a template for the
// confirmation, and resolve a script action's command exactly as the run will start it. The
// program's runner sits on the action executor; tests put a fake in its place.

#include "model/CardData.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "ui/actions/ActionFormModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The ingredients of one run's context: the card, the item (for an item's action) and the
// form's values keyed by input id.
struct ActionRunInput
{
    CardConfig cardConfig;
    std::optional<CardData> item;
    ActionFormValues inputValues;
};

struct ActionOutcome
{
    std::optional<std::string> message;
    bool failed = false;
    bool operator==(const ActionOutcome &) const = default;
};

// A script action's command as it will run: the program (the script itself), each argument
// and the folder it starts in; or why it cannot run.
struct ScriptCommandPreview
{
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    std::optional<std::string> error;
    bool operator==(const ScriptCommandPreview &) const = default;
};

class ActionRunner
{
public:
    virtual ~ActionRunner() = default;

    // Runs the action (its refresh and notification included) and then calls `done` once on
    // the main thread, never from within this call.
    virtual void run(const CardAction &action, const ActionRunInput &input,
                     std::function<void(const ActionOutcome &)> done) = 0;
    virtual std::string substitute(const std::string &templateText, const ActionRunInput &input) const = 0;
    virtual ScriptCommandPreview resolveScript(const CardAction &action, const ActionRunInput &input) const = 0;
};

} // namespace quillpane
