// The action views' models: what a button shows in each phase, the steps of a press, the
// item bar's layout and fade, the form's values and submit rule, the confirmation's text.

#include "ui/actions/ActionBarModel.h"
#include "ui/actions/ActionButtonModel.h"
#include "ui/actions/ActionConfirmation.h"
#include "ui/actions/ActionFormModel.h"
#include "ui/actions/ScheduledAnimation.h"

#include "fakes/FakeScheduler.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;
using Phase = ActionExecutionState::Phase;

namespace {

// Builds a CardAction with the fixed id "a" and an "http" exec type, so only icon, label and style
// vary between rows. The step tests overwrite exec.type when they need a script.
CardAction action(std::optional<std::string> icon, std::string label, std::optional<ActionStyle> style = {})
{
    CardAction a;
    a.id = "a";
    a.label = std::move(label);
    a.icon = std::move(icon);
    a.style = style;
    a.exec.type = "http";
    return a;
}

// Builds an ActionInput whose label repeats its id. Each given option becomes a pair of "Label "
// plus the value and the value itself, which is what the select-entry checks below compare
// against. An empty options vector leaves in.options unset rather than engaged and empty.
ActionInput input(std::string id, ActionInputType type, std::optional<std::string> value = {},
                  std::optional<bool> required = {}, std::vector<std::string> options = {})
{
    ActionInput in;
    in.id = std::move(id);
    in.label = in.id;
    in.type = type;
    in.value = std::move(value);
    in.required = required;
    if (!options.empty()) {
        in.options.emplace();
        for (const std::string &o : options)
            in.options->push_back({ "Label " + o, o });
    }
    return in;
}

} // namespace

TEST(ActionButtonModel, LookByPhaseStyleAndHover)
{
    // Each row pairs an action, an execution state and a hover flag with the whole look the model
    // must return, and carries a name for failure messages.
    struct Case
    {
        const char *name;
        CardAction action;
        ActionExecutionState state;
        bool hovering;
        ActionButtonLook expected;
    };
    // Reading the rows: with no style the tint is label at 0.08, and 0.18 when hovered; primary is
    // accent at 0.15, or 0.25 hovered; destructive is red. Loading drops icon and text, keeps the
    // action's tint and hover opacity, and is the only row whose last flag is false. Success and
    // error turn green or red at 0.15 whatever the hover. "Done" or "Failed" appears only when the
    // message is absent, not when it is empty. An empty label with an icon gives no text, while
    // without an icon it gives an empty text.
    const Case cases[] = {
        { "icon and label", action("bolt", "Go"), {}, false, { "bolt", false, "Go", false, ActionTint::label, 0.08, true } },
        { "icon, empty label: icon only", action("bolt", ""), {}, false, { "bolt", false, std::nullopt, false, ActionTint::label, 0.08, true } },
        { "no icon, empty label: empty text", action({}, ""), {}, false, { std::nullopt, false, "", false, ActionTint::label, 0.08, true } },
        { "absent style hovered", action({}, "Go"), {}, true, { std::nullopt, false, "Go", false, ActionTint::label, 0.18, true } },
        { "primary", action({}, "Go", ActionStyle::primary), {}, false, { std::nullopt, false, "Go", false, ActionTint::accent, 0.15, true } },
        { "primary hovered", action({}, "Go", ActionStyle::primary), {}, true, { std::nullopt, false, "Go", false, ActionTint::accent, 0.25, true } },
        { "destructive", action({}, "Rm", ActionStyle::destructive), {}, false, { std::nullopt, false, "Rm", false, ActionTint::red, 0.08, true } },
        { "loading: spinner, disabled", action("bolt", "Go", ActionStyle::primary), ActionExecutionState::loading(), true, { std::nullopt, false, std::nullopt, true, ActionTint::accent, 0.25, false } },
        { "success without message", action({}, "Go"), ActionExecutionState::success({}), true, { "checkmark", true, "Done", false, ActionTint::green, 0.15, true } },
        { "success with empty message", action({}, "Go"), ActionExecutionState::success(""), false, { "checkmark", true, "", false, ActionTint::green, 0.15, true } },
        { "error without message", action({}, "Go", ActionStyle::primary), ActionExecutionState::error({}), false, { "xmark", true, "Failed", false, ActionTint::red, 0.15, true } },
        { "error with message", action({}, "Go"), ActionExecutionState::error("HTTP 404"), false, { "xmark", true, "HTTP 404", false, ActionTint::red, 0.15, true } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(actionButtonLook(c.action, c.state, c.hovering), c.expected) << c.name;
}

TEST(ActionButtonModel, DisplayTimesAndStateEquality)
{
    // Success holds for 2000 ms with or without a message.
    EXPECT_EQ(displayTime(ActionExecutionState::success({})), 2000ms);
    EXPECT_EQ(displayTime(ActionExecutionState::success("ok")), 2000ms);
    // Only an error with no message at all holds for 4000 ms; an error with any message, even an
    // empty one, holds for 2000 ms.
    EXPECT_EQ(displayTime(ActionExecutionState::error({})), 4000ms);
    EXPECT_EQ(displayTime(ActionExecutionState::error("")), 2000ms);
    EXPECT_EQ(displayTime(ActionExecutionState::error("HTTP 500")), 2000ms);
    // An absent message never equals a present one, not even an empty one.
    EXPECT_NE(ActionExecutionState::success({}), ActionExecutionState::success(""));
    // Equality compares phase and message together, so equal texts in different phases still
    // differ.
    EXPECT_EQ(ActionExecutionState::error("x"), ActionExecutionState::error("x"));
    EXPECT_NE(ActionExecutionState::success("x"), ActionExecutionState::error("x"));
}

TEST(ActionButtonModel, StepsOfAPress)
{
    using S = ActionStep;
    // make sets the three things that decide the steps: a script or http exec type, an optional
    // confirm text and an optional inputs list.
    auto make = [](bool script, std::optional<std::string> confirm, std::optional<std::vector<ActionInput>> inputs) {
        CardAction a = action({}, "Go");
        a.exec.type = script ? "script" : "http";
        a.confirm = std::move(confirm);
        a.inputs = std::move(inputs);
        return a;
    };
    // A single text input, enough to make a form appear.
    const std::vector<ActionInput> one { input("x", ActionInputType::text) };
    struct Case
    {
        const char *name;
        CardAction action;
        std::vector<S> steps;
    };
    // Reading the rows: a confirm text adds a confirm step, and a non-empty inputs list adds a
    // form step. For http the confirm comes before the form. A script exec type confirms even
    // without a text, and puts the form first so the confirmation can show the command with the
    // entered values. The last row shows the type must match "script" exactly, so "Script" runs
    // like http.
    const Case cases[] = {
        { "plain http runs at once", make(false, {}, {}), { S::run } },
        { "empty inputs list: no form", make(false, {}, std::vector<ActionInput> {}), { S::run } },
        { "confirm", make(false, "Sure?", {}), { S::confirm, S::run } },
        { "inputs", make(false, {}, one), { S::form, S::run } },
        { "confirm then form", make(false, "Sure?", one), { S::confirm, S::form, S::run } },
        { "script always confirms", make(true, {}, {}), { S::confirm, S::run } },
        { "script: form, then the confirmation with the command", make(true, "Sure?", one), { S::form, S::confirm, S::run } },
        { "type is case-sensitive", [&] { CardAction a = make(false, {}, {}); a.exec.type = "Script"; return a; }(), { S::run } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(actionSteps(c.action), c.steps) << c.name;
}

TEST(ActionButtonModel, OverflowCapsule)
{
    const CardAction run = action("bolt", "Deploy");
    // With no action the capsule is an ellipsis in the secondary tint at 0.06 opacity, with no
    // text.
    EXPECT_EQ(overflowCapsuleLook(nullptr, {}, false),
              (ActionButtonLook { "ellipsis", false, std::nullopt, false, ActionTint::secondary, 0.06, true }));
    // Hovering over an idle capsule raises its background to 0.12.
    EXPECT_EQ(overflowCapsuleLook(&run, {}, true).backgroundOpacity, 0.12);
    // While a run is under way the capsule shows exactly what the action's own button would, so
    // the spinner and the outcome text carry over.
    EXPECT_EQ(overflowCapsuleLook(&run, ActionExecutionState::loading(), false), actionButtonLook(run, ActionExecutionState::loading(), false));
    EXPECT_EQ(overflowCapsuleLook(&run, ActionExecutionState::error("HTTP 500"), false).text, "HTTP 500");
}

TEST(ActionBarModel, ItemLayoutAndVisibility)
{
    struct Case
    {
        std::size_t count;
        std::vector<std::size_t> inlined;
        std::vector<std::size_t> overflow;
    };
    // Up to two items all sit inline. From three on, only index 0 stays inline and every later
    // index goes to overflow, so three items give one inline and two in the menu.
    const Case cases[] = {
        { 0, {}, {} },
        { 1, { 0 }, {} },
        { 2, { 0, 1 }, {} },
        { 3, { 0 }, { 1, 2 } },
        { 10, { 0 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(itemBarLayout(c.count), (ItemBarLayout { c.inlined, c.overflow })) << c.count;

    // With either flag true the row is fully shown at offset 0; only both false hides it, at
    // opacity 0 and offset 8.
    EXPECT_EQ(itemRowVisibility(true, false), (RowVisibility { 1, 0 }));
    EXPECT_EQ(itemRowVisibility(false, true), (RowVisibility { 1, 0 }));
    EXPECT_EQ(itemRowVisibility(false, false), (RowVisibility { 0, 8 }));
    // A spring past its end: the offset overshoots, the opacity stops at 1.
    EXPECT_EQ(itemRowVisibility(1.1).opacity, 1);
    EXPECT_LT(itemRowVisibility(1.1).offset, 0);
}

TEST(ScheduledAnimation, EaseAndSpringOnTheScheduler)
{
    // The fake scheduler moves time only through advance(), so each check lands at a known point
    // of the animation.
    FakeScheduler scheduler;
    std::vector<double> seen;
    ScheduledAnimation fade(&scheduler, [&](double v) { seen.push_back(v); });
    fade.animateTo(1, ScheduledAnimation::Curve::easeInOut, 150ms);
    // 80 ms into a 150 ms ease, the last value reported lies strictly between the start 0 and the
    // target 1.
    scheduler.advance(80ms);
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.back(), 0);
    EXPECT_LT(seen.back(), 1);
    // Another 100 ms brings the total to 180 ms, past the duration, so the last value is exactly
    // the target and the animation has stopped.
    scheduler.advance(100ms);
    EXPECT_EQ(seen.back(), 1);
    EXPECT_FALSE(fade.isRunning());

    // The spring overshoots before it settles on its target exactly.
    ScheduledAnimation spring(&scheduler, [&](double v) { seen.push_back(v); });
    seen.clear();
    spring.animateTo(1, ScheduledAnimation::Curve::spring, 300ms);
    // 2000 ms is far past the 300 ms duration, which leaves the spring time to overshoot and
    // settle. The zero pending count shows a finished animation leaves no task on the scheduler.
    scheduler.advance(2000ms);
    EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 1.0);
    EXPECT_EQ(seen.back(), 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Without a scheduler the value lands at once.
    double now = 0;
    // With a null scheduler, animateTo hands the target to the callback before it returns, as the
    // very next check shows.
    ScheduledAnimation instant(nullptr, [&](double v) { now = v; });
    instant.animateTo(1, ScheduledAnimation::Curve::spring, 300ms);
    EXPECT_EQ(now, 1);
}

TEST(ActionFormModel, DefaultsSubmitRuleAndValues)
{
    // The three inputs are a required text with no default, an optional textarea with a preset,
    // and a text marked not required.
    ActionFormModel form({
        input("name", ActionInputType::text, {}, true),
        input("note", ActionInputType::textarea, "preset"),
        input("optional", ActionInputType::text, {}, false),
    });
    // Before fillDefaults, a value reads as an empty string.
    EXPECT_EQ(form.value("name"), "");
    form.fillDefaults();
    // After fillDefaults every input has an entry, an empty string where no value was given.
    EXPECT_EQ(form.values(), (ActionFormValues { { "name", "" }, { "note", "preset" }, { "optional", "" } }));
    // The required name is still empty, so submitting is blocked.
    EXPECT_FALSE(form.canSubmit());
    form.setValue("name", "   "); // spaces count as filled
    EXPECT_TRUE(form.canSubmit());
    form.setValue("name", "");
    EXPECT_FALSE(form.canSubmit());
    // A multi-line value and a cleared preset are set so the next fillDefaults can be seen to
    // replace both.
    form.setValue("name", "x\ny");
    form.setValue("note", "");
    // Filling the defaults again overwrites what is there.
    form.fillDefaults();
    EXPECT_EQ(form.value("name"), "");
    EXPECT_EQ(form.value("note"), "preset");
    // A form with no inputs has nothing required, so it can submit.
    EXPECT_TRUE(ActionFormModel().canSubmit());
}

TEST(ActionFormModel, CheckboxLists)
{
    // One toggle of an option, with the comma-joined text expected to be stored after it.
    struct Step
    {
        const char *option;
        bool checked;
        const char *stored;
    };
    struct Case
    {
        const char *name;
        const char *initial;
        std::vector<std::string> checkedOptions; // of a, b, c on opening
        std::vector<Step> steps;
    };
    // Reading the rows: the stored text stays as given until the first toggle. It is then
    // rewritten as sorted, comma-joined values. Empty pieces are dropped, and values that are not
    // options are kept and sorted in. Pieces keep their spaces, so " a" and "a" are distinct and "
    // a" sorts first. Unchecking the last option stores an empty string.
    const Case cases[] = {
        { "default kept until toggled, then sorted", "b,a", { "a", "b" },
          { { "c", true, "a,b,c" }, { "a", false, "b,c" }, { "b", false, "c" }, { "c", false, "" } } },
        { "empty pieces dropped", ",a,,b,", { "a", "b" }, { { "c", true, "a,b,c" } } },
        { "unknown values stay", "x", {}, { { "a", true, "a,x" } } },
        { "pieces are not trimmed", " a", {}, { { "a", true, " a,a" } } },
    };
    for (const Case &c : cases) {
        // Each case gets a fresh form with options a, b and c, and the case's initial string as
        // the default.
        ActionFormModel form({ input("c", ActionInputType::checkbox, c.initial, {}, { "a", "b", "c" }) });
        form.fillDefaults();
        // Right after fillDefaults the raw default is kept, even when it is unsorted like "b,a" or
        // holds empty pieces like ",a,,b,".
        EXPECT_EQ(form.value("c"), c.initial) << c.name;
        std::vector<std::string> checked;
        // Collects the options that read as checked, to compare with the row's expected set.
        for (const char *o : { "a", "b", "c" })
            if (form.isChecked("c", o))
                checked.push_back(o);
        EXPECT_EQ(checked, c.checkedOptions) << c.name;
        for (const Step &s : c.steps) {
            form.setChecked("c", s.option, s.checked);
            EXPECT_EQ(form.value("c"), s.stored) << c.name << " " << s.option;
        }
    }
    // Composed and decomposed forms sort and match alike.
    ActionFormModel accents({ input("c", ActionInputType::checkbox, "\u00e9", {}, { "e\u0301", "d" }) });
    accents.fillDefaults();
    // Checking "d" rewrites the sorted list; the accented value keeps the default's spelling, not
    // the option's.
    accents.setChecked("c", "d", true);
    EXPECT_EQ(accents.value("c"), "d,\u00e9");
}

TEST(ActionFormModel, SelectEntries)
{
    using E = ActionFormModel::SelectEntry;
    // A required select with options a and b and no default value.
    ActionInput plain = input("s", ActionInputType::select, {}, true, { "a", "b" });
    ActionInput withPlaceholder = plain;
    withPlaceholder.placeholder = "Pick one";
    ActionFormModel form({ plain });
    form.fillDefaults();
    // While the value is empty, the list starts with an entry whose value is empty, reading
    // "Select..." unless the input has its own placeholder.
    EXPECT_EQ(form.selectEntries(plain), (std::vector<E> { { "Select...", "" }, { "Label a", "a" }, { "Label b", "b" } }));
    EXPECT_EQ(form.selectEntries(withPlaceholder).front(), (E { "Pick one", "" }));
    // An empty value leaves the required select unfilled.
    EXPECT_FALSE(form.canSubmit());
    form.setValue("s", "b");
    // Once a real value is chosen, the placeholder entry drops out.
    EXPECT_EQ(form.selectEntries(plain), (std::vector<E> { { "Label a", "a" }, { "Label b", "b" } }));
    EXPECT_TRUE(form.canSubmit());
    ActionInput none = input("n", ActionInputType::select);
    // A select with no options still gets the placeholder entry on its own.
    EXPECT_EQ(ActionFormModel({ none }).selectEntries(none), (std::vector<E> { { "Select...", "" } }));
}

TEST(ActionConfirmation, TitleButtonAndScriptCommand)
{
    CardAction rm = action({}, "Delete", ActionStyle::destructive);
    // The title comes from the confirm text and the button from the action's label. Details are
    // empty for an http action with no target given, and the destructive style sets the flag.
    EXPECT_EQ(actionConfirmation(rm, "Delete card?", std::nullopt),
              (ActionConfirmation { "Delete card?", "", "Delete", true }));

    CardAction script = action({}, "Run");
    script.exec.type = "script";
    // The arguments include one with a space and an empty one, and the expected details quote each
    // on its own numbered line.
    ScriptCommand preview { "/s/run.sh", { "a b", "" }, "/s" };
    const ActionConfirmation c = actionConfirmation(script, "Run", preview);
    EXPECT_FALSE(c.destructive);
    EXPECT_EQ(c.details, "Runs the program \"/s/run.sh\"\nArgument 1: \"a b\"\nArgument 2: \"\"\nin the folder \"/s\"");
    // With no arguments, the middle line reads "with no arguments" instead of numbered lines.
    preview.arguments.clear();
    EXPECT_EQ(actionConfirmation(script, "Run", preview).details,
              "Runs the program \"/s/run.sh\"\nwith no arguments\nin the folder \"/s\"");

    // An HTTP action names its method and the whole origin, or that its address is not known yet.
    const CardAction post = action({}, "Post");
    // The host is an IPv6 literal, so it is printed in brackets, with the port after.
    EXPECT_EQ(actionConfirmation(post, "Post?", std::nullopt,
                                 ActionRequestTarget { "POST", URLOrigin { "http", "::1", 8080 } })
                  .details,
              "Sends POST to http://[::1]:8080");
    // A target with no origin yet gives a fixed phrase instead of an address.
    EXPECT_EQ(actionConfirmation(post, "Post?", std::nullopt, ActionRequestTarget { "GET", std::nullopt }).details,
              "Sends GET to an address not complete yet");
}
