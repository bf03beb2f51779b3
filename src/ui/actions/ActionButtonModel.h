#pragma once

// What an action button shows in each phase of a run, and the steps a press goes through,
// without widgets: the button paints this and the tests read it.

#include "model/records/CardAction.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct ActionExecutionState
{
    enum class Phase { idle, loading, success, error };

    Phase phase = Phase::idle;
    // Only for success and error; an empty message is a message.
    std::optional<std::string> message;

    static ActionExecutionState idle() { return {}; }
    static ActionExecutionState loading() { return { Phase::loading, std::nullopt }; }
    static ActionExecutionState success(std::optional<std::string> message) { return { Phase::success, std::move(message) }; }
    static ActionExecutionState error(std::optional<std::string> message) { return { Phase::error, std::move(message) }; }
    bool operator==(const ActionExecutionState &) const = default;
};

// The colour a button takes from its style or outcome.
// `secondary` is the overflow capsule's: a secondary foreground on a primary-label fill.
enum class ActionTint { label, accent, red, green, secondary };

struct ActionButtonLook
{
    // A SymbolCatalog name, drawn one point below the font size; none: no symbol.
    std::optional<std::string> symbol;
    bool symbolSemibold = false;
    // None: no text at all (an empty text still takes its place).
    std::optional<std::string> text;
    bool spinner = false;
    ActionTint tint = ActionTint::label;
    double backgroundOpacity = 0.08;
    bool enabled = true;
    bool operator==(const ActionButtonLook &) const = default;
};

ActionButtonLook actionButtonLook(const CardAction &action, const ActionExecutionState &state, bool hovering);

// The item overflow capsule: the "ellipsis" while idle, else the phases of the run that one of
// its entries started, as that action's button would show them.
ActionButtonLook overflowCapsuleLook(const CardAction *running, const ActionExecutionState &state, bool rowHovering);

// How long an outcome stays before the button turns idle: 4 s for a failure without a
// message, else 2 s.
std::chrono::milliseconds displayTime(const ActionExecutionState &state);

// The order of what a press does before the run.
enum class ActionStep { confirm, form, run };

// An HTTP action confirms first when it has a confirmation text, then asks for its inputs.
// A script action asks for its inputs first and always confirms last, so the confirmation
// can show the command exactly as it will run.
std::vector<ActionStep> actionSteps(const CardAction &action);

bool isScriptAction(const CardAction &action);
bool hasInputs(const CardAction &action);

} // namespace quillpane
