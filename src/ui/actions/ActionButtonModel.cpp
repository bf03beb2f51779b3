/*
 * Turns an action and its run phase into the look of its button, and orders the steps a press goes
 * through. actionButtonLook is the core of it, and the overflow capsule reuses it while one of its
 * entries is running. displayTime decides how long a success or error look stays.
 */
#include "ui/actions/ActionButtonModel.h"

namespace quillpane {

using Phase = ActionExecutionState::Phase;

ActionButtonLook actionButtonLook(const CardAction &action, const ActionExecutionState &state, bool hovering)
{
    const ActionStyle style = action.style.value_or(ActionStyle::default_);
    ActionButtonLook look;
    switch (state.phase) {
    case Phase::idle:
        look.symbol = action.icon;
        // Beside an icon an empty label is left out; alone it still takes its place.
        if (!action.icon || !action.label.empty())
            look.text = action.label;
        break;
    case Phase::loading:
        look.spinner = true;
        // A running action cannot be pressed again, and with no symbol or text set only the
        // spinner shows.
        look.enabled = false;
        break;
    case Phase::success:
        look.symbol = "checkmark";
        look.symbolSemibold = true;
        // An empty message stays empty; only an absent one falls back to the default word.
        look.text = state.message.value_or("Done");
        break;
    case Phase::error:
        look.symbol = "xmark";
        look.symbolSemibold = true;
        look.text = state.message.value_or("Failed");
        break;
    }
    // Outcomes take their colour from success or failure alone and ignore both the style and
    // hovering, so their fill stays at 0.15.
    if (state.phase == Phase::success || state.phase == Phase::error) {
        look.tint = state.phase == Phase::success ? ActionTint::green : ActionTint::red;
        look.backgroundOpacity = 0.15;
        return look;
    }
    look.tint = style == ActionStyle::primary ? ActionTint::accent
              : style == ActionStyle::destructive ? ActionTint::red
                                                  : ActionTint::label;
    // Primary gets the stronger fill, 0.15 at rest and 0.25 under the pointer; the other styles go
    // from 0.08 to 0.18.
    if (style == ActionStyle::primary)
        look.backgroundOpacity = hovering ? 0.25 : 0.15;
    else
        look.backgroundOpacity = hovering ? 0.18 : 0.08;
    return look;
}

ActionButtonLook overflowCapsuleLook(const CardAction *running, const ActionExecutionState &state, bool rowHovering)
{
    // With no running entry, or once its run is back to idle, the capsule shows the ellipsis
    // instead.
    if (running && state.phase != Phase::idle)
        return actionButtonLook(*running, state, rowHovering);
    ActionButtonLook look;
    look.symbol = "ellipsis";
    look.tint = ActionTint::secondary;
    look.backgroundOpacity = rowHovering ? 0.12 : 0.06;
    return look;
}

std::chrono::milliseconds displayTime(const ActionExecutionState &state)
{
    using namespace std::chrono_literals;
    // Only an error with no message gets 4000 ms; an error with a message, even an empty one, gets
    // 2000 ms.
    return state.phase == Phase::error && !state.message ? 4000ms : 2000ms;
}

bool isScriptAction(const CardAction &action)
{
    return action.exec.type == "script";
}

bool hasInputs(const CardAction &action)
{
    return action.inputs && !action.inputs->empty();
}

std::vector<ActionStep> actionSteps(const CardAction &action)
{
    std::vector<ActionStep> steps;
    // For example, a script with inputs yields form, confirm, run whatever its confirm field
    // holds, while an HTTP action with confirm and inputs yields confirm, form, run.
    if (isScriptAction(action)) {
        if (hasInputs(action))
            steps.push_back(ActionStep::form);
        steps.push_back(ActionStep::confirm);
    } else {
        if (action.confirm)
            steps.push_back(ActionStep::confirm);
        if (hasInputs(action))
            steps.push_back(ActionStep::form);
    }
    // The run step always comes last, so the list is never empty.
    steps.push_back(ActionStep::run);
    return steps;
}

} // namespace quillpane
