// The action button and bars driven offscreen: the way from a press through confirmation and
// form to the run, cancelling, a script's command in its confirmation, an overflow entry's
// run, and outcomes that stay for their own display time only.

#include "ui/actions/ActionButtonView.h"
#include "ui/actions/ActionFormSheet.h"
#include "ui/actions/ActionOverflowButton.h"
#include "ui/actions/CardActionsBar.h"
#include "ui/actions/ItemActionButtons.h"

#include "fakes/FakeActionRunner.h"
#include "fakes/FakeScheduler.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;
using Phase = ActionExecutionState::Phase;

namespace {

// A fixed id lets tests compare the context's cardId and the allowed card and origin pair; the
// name fills ${card.name}, so "Deploy ${card.name}" reads "Deploy Deploys".
CardConfig card()
{
    CardConfig config;
    config.id = Uuid::parse("6F1C2E9A-0B7D-4C3E-9A51-2D8E4F60A713").value();
    config.name = "Deploys";
    return config;
}

// No method and no port are set; the first test expects the confirmation to show POST and port 443
// for such an action.
CardAction httpAction(std::string id, std::string label)
{
    CardAction a;
    a.id = std::move(id);
    a.label = std::move(label);
    a.exec.type = "http";
    a.exec.url = "https://example.test/run";
    return a;
}

// Every input made here has the label "Reason"; only the id and whether it is required vary.
ActionInput textInput(std::string id, bool required = false)
{
    ActionInput in;
    in.id = std::move(id);
    in.label = "Reason";
    in.required = required;
    return in;
}

// Returns null when no button of the box has that text.
QAbstractButton *buttonTitled(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The fake runner records each run in runs, and finish(i, outcome) ends the i-th one; the fake
// scheduler moves time only on advance, so display times are stepped exactly.
struct Fixture
{
    test::FakeActionRunner runner;
    FakeScheduler scheduler;
    ActionServices services { &runner, &scheduler };
};

} // namespace

// A destructive action with a confirmation and one required input: the box comes first, then the
// form, and only the form's submit starts the run.
TEST(ActionButtonView, ConfirmThenFormThenRunThenBackToIdle)
{
    Fixture f;
    CardAction a = httpAction("deploy", "Deploy");
    a.confirm = "Deploy ${card.name} (${input.reason})?";
    a.inputs = std::vector<ActionInput> { textInput("reason", true) };
    a.style = ActionStyle::destructive;
    ActionButtonView button(a, f.services, kCardActionSize);
    button.setCardConfig(card());
    button.show();

    button.click();
    // confirmation() is non-null only while the box is open, as the cancel test checks after its
    // click.
    QMessageBox *box = button.flow()->confirmation();
    ASSERT_TRUE(box);
    // Card placeholders filled, input placeholders empty: the form comes after.
    EXPECT_EQ(box->text(), "Deploy Deploys ()?");
    // The informative text names the method and the origin with its port, not the full URL.
    EXPECT_EQ(box->informativeText(), "Sends POST to https://example.test:443");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    QAbstractButton *accept = buttonTitled(box, "Deploy");
    ASSERT_TRUE(accept);
    // A destructive style puts the accept button, titled with the action's label, in the
    // destructive role.
    EXPECT_EQ(box->buttonRole(accept), QMessageBox::DestructiveRole);
    accept->click();
    // Accepting runs nothing yet, because the action still has inputs to ask for.
    EXPECT_TRUE(f.runner.runs.empty());

    ActionFormSheet *form = button.flow()->form();
    ASSERT_TRUE(form);
    // Submit stays disabled while the required input is empty.
    EXPECT_FALSE(form->submitButton()->isEnabled());
    auto *edit = qobject_cast<QLineEdit *>(form->control("reason"));
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "hotfix");
    EXPECT_TRUE(form->submitButton()->isEnabled());
    // Return in the single-line edit submits the form.
    QTest::keyClick(edit, Qt::Key_Return);

    ASSERT_EQ(f.runner.runs.size(), 1u);
    const ActionContext &context = f.runner.runs[0].context;
    EXPECT_EQ(context.cardName, "Deploys");
    EXPECT_EQ(context.cardId, card().id);
    // A button on the card bar carries no item in its context.
    EXPECT_FALSE(context.item);
    EXPECT_EQ(context.inputValues, (std::map<std::string, std::string> { { "reason", "hotfix" } }));
    EXPECT_EQ(button.state(), ActionExecutionState::loading());
    // The loading button is disabled, so a second press cannot start a second run.
    EXPECT_FALSE(button.isEnabled());

    // Ends run 0, the only one, with a success that has no message, so the button shows "Done".
    f.runner.finish(0, ActionOutcome::success());
    EXPECT_EQ(button.state(), ActionExecutionState::success({}));
    EXPECT_EQ(button.displayText(), "Done");
    EXPECT_TRUE(button.isEnabled());
    // A success stays for 2000 ms: at 1999 ms it still shows, at 2000 ms the button is idle.
    f.scheduler.advance(1999ms);
    EXPECT_EQ(button.state().phase, Phase::success);
    f.scheduler.advance(1ms);
    EXPECT_EQ(button.state(), ActionExecutionState::idle());
}

// Cancelling either the confirmation or the form leaves both buttons idle with no run recorded.
TEST(ActionButtonView, CancellingRunsNothing)
{
    Fixture f;
    CardAction confirmOnly = httpAction("a", "Restart");
    confirmOnly.confirm = "Restart?";
    ActionButtonView confirmButton(confirmOnly, f.services, kCardActionSize);
    confirmButton.click();
    ASSERT_TRUE(confirmButton.flow()->confirmation());
    buttonTitled(confirmButton.flow()->confirmation(), "Cancel")->click();
    // Cancel closes the box, so confirmation() is null again.
    EXPECT_FALSE(confirmButton.flow()->confirmation());

    CardAction formOnly = httpAction("b", "Note");
    formOnly.inputs = std::vector<ActionInput> { textInput("text") };
    ActionButtonView formButton(formOnly, f.services, kItemActionSize);
    formButton.click();
    ActionFormSheet *form = formButton.flow()->form();
    ASSERT_TRUE(form);
    QTest::keyClicks(form->control("text"), "typed");
    // Escape in the form cancels it, as the box's Cancel does.
    QTest::keyClick(form->control("text"), Qt::Key_Escape);
    EXPECT_FALSE(formButton.flow()->form());
    EXPECT_TRUE(f.runner.runs.empty());
    EXPECT_EQ(confirmButton.state(), ActionExecutionState::idle());
    EXPECT_EQ(formButton.state(), ActionExecutionState::idle());

    // The next press starts again from the defaults.
    formButton.click();
    ASSERT_TRUE(formButton.flow()->form());
    // The text typed before is not kept: the new form starts empty.
    EXPECT_EQ(qobject_cast<QLineEdit *>(formButton.flow()->form()->control("text"))->text(), "");
}

// With needsLeave set to an origin, each press first asks whether to send the card's credentials
// there; the loop answers Cancel, which runs nothing, then Allow, which runs once.
TEST(ActionButtonView, CredentialsForAnotherOriginAreSentOnlyAfterTheUsersYes)
{
    Fixture f;
    const URLOrigin elsewhere { "https", "example.test", 443 };
    f.runner.needsLeave = elsewhere;
    CardAction a = httpAction("ship", "Ship");
    // A lower-case method is shown upper-case in the question.
    a.exec.method = "put";
    ActionButtonView button(a, f.services, kCardActionSize);
    button.setCardConfig(card());

    for (const char *answer : { "Cancel", "Allow" }) {
        SCOPED_TRACE(answer);
        button.click();
        QMessageBox *box = button.flow()->confirmation();
        ASSERT_TRUE(box);
        EXPECT_TRUE(f.runner.runs.empty());
        EXPECT_EQ(box->text().toStdString(), "Send the credentials of \u201CDeploys\u201D to https://example.test:443?");
        EXPECT_EQ(box->informativeText().toStdString(),
                  "\u201CShip\u201D sends PUT to https://example.test:443, which is not the card's own address. "
                  "If you allow it, the card's actions may send its credentials there until Quillpane quits.");
        ASSERT_TRUE(buttonTitled(box, answer));
        buttonTitled(box, answer)->click();
        EXPECT_FALSE(button.flow()->confirmation());
    }
    ASSERT_EQ(f.runner.runs.size(), 1u);
    // Allow records the pair of card id and origin once in the runner's allowed set.
    EXPECT_EQ(f.runner.allowed.count({ card().id, elsewhere }), 1u);
    f.runner.finish(0, ActionOutcome::success());

    // Allowed once, not asked again for this card.
    f.scheduler.advance(5s);
    // Five seconds is past the 2000 ms success display, so this press starts from idle.
    button.click();
    // The pair is already allowed, so the press runs at once without a question.
    EXPECT_FALSE(button.flow()->confirmation());
    EXPECT_EQ(f.runner.runs.size(), 2u);
}

// A script action asks for its input first and then confirms, showing the program and each
// argument with placeholders filled.
TEST(ActionButtonView, ScriptActionShowsTheCommandThatRuns)
{
    Fixture f;
    CardAction script;
    script.id = "s";
    script.label = "Rotate logs";
    script.exec.type = "script";
    script.exec.path = "/opt/tools/rotate.sh";
    script.exec.args = std::vector<std::string> { "--card=${card.name}", "${input.reason}" };
    script.inputs = std::vector<ActionInput> { textInput("reason") };
    ActionButtonView button(script, f.services, kCardActionSize);
    button.setCardConfig(card());

    button.click();
    ActionFormSheet *form = button.flow()->form();
    ASSERT_TRUE(form);
    // The typed text keeps its shell characters and shows below as one whole argument.
    QTest::keyClicks(form->control("reason"), "a; rm -rf ~");
    form->submitButton()->click();
    // This action has no confirm text, yet submitting the form runs nothing: the confirmation
    // comes next.
    EXPECT_TRUE(f.runner.runs.empty());

    QMessageBox *box = button.flow()->confirmation();
    ASSERT_TRUE(box);
    // No confirmation text: the label; below it the command exactly as it will run.
    EXPECT_EQ(box->text(), "Rotate logs");
    // Both placeholders are filled in the arguments, and the folder shown is the script's own.
    EXPECT_EQ(box->informativeText(), "Runs the program \"/opt/tools/rotate.sh\"\n"
                                      "Argument 1: \"--card=Deploys\"\n"
                                      "Argument 2: \"a; rm -rf ~\"\n"
                                      "in the folder \"/opt/tools\"");
    // Qt names the box's informative label qt_msgbox_informativelabel; finding it checks that the
    // command shows as plain text, so typed markup is not read.
    auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(informative);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    // Without a style, the accept button, titled with the label, takes the plain accept role.
    EXPECT_EQ(box->buttonRole(buttonTitled(box, "Rotate logs")), QMessageBox::AcceptRole);
    buttonTitled(box, "Rotate logs")->click();
    ASSERT_EQ(f.runner.runs.size(), 1u);
    EXPECT_EQ(f.runner.runs[0].context.inputValues.at("reason"), "a; rm -rf ~");
}

// Each run owns its return to idle: the first run's error shows at 0 ms, a second press at 1500 ms
// starts run 1, and at 2500 ms, past the first run's display time, the button still shows loading.
TEST(ActionButtonView, AnOlderRunsReturnToIdleLeavesANewerRunAlone)
{
    Fixture f;
    ActionButtonView button(httpAction("a", "Ping"), f.services, kCardActionSize);
    button.click();
    f.runner.finish(0, ActionOutcome::failure("HTTP 500"));
    EXPECT_EQ(button.state(), ActionExecutionState::error("HTTP 500"));
    f.scheduler.advance(1500ms);
    // Pressed again while the outcome shows: a new run.
    button.click();
    ASSERT_EQ(f.runner.runs.size(), 2u);
    f.scheduler.advance(1000ms); // past the first run's display time
    EXPECT_EQ(button.state(), ActionExecutionState::loading());
    f.runner.finish(1, ActionOutcome::success("Pinged"));
    // Run 1 succeeds with a message, which replaces "Done" as the display text.
    EXPECT_EQ(button.displayText(), "Pinged");
    f.scheduler.advance(1999ms);
    EXPECT_EQ(button.state().phase, Phase::success);
    f.scheduler.advance(1ms);
    EXPECT_EQ(button.state(), ActionExecutionState::idle());
}

// A failure with no message shows "Failed" for 4000 ms; afterwards a button deleted during its run
// leaves no timer behind when that run ends.
TEST(ActionButtonView, FailureWithoutMessageStaysFourSecondsAndAGoneButtonIgnoresItsRun)
{
    Fixture f;
    auto *button = new ActionButtonView(httpAction("a", "Ping"), f.services, kCardActionSize);
    button->click();
    // An outcome with no message whose second field is true; the button reads it as a failure and
    // shows "Failed".
    f.runner.finish(0, ActionOutcome { std::nullopt, true });
    EXPECT_EQ(button->displayText(), "Failed");
    f.scheduler.advance(3999ms);
    EXPECT_EQ(button->state().phase, Phase::error);
    f.scheduler.advance(1ms);
    EXPECT_EQ(button->state().phase, Phase::idle);

    button->click();
    delete button;
    f.runner.finish(1, ActionOutcome::success());
    f.scheduler.advance(5000ms);
    // The late outcome of the deleted button's run schedules nothing, so no timer is left pending.
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST(ActionButtonView, WithoutARunnerTheButtonIsDisabled)
{
    FakeScheduler scheduler;
    // With no runner in the services, the button starts disabled.
    ActionButtonView button(httpAction("a", "Ping"), ActionServices { nullptr, &scheduler }, kCardActionSize);
    EXPECT_FALSE(button.isEnabled());
}

// With three actions and hover-only display, the item bar shows the first inline and puts the
// other two in the overflow capsule's menu, whose entries go through the same confirmation and
// outcome as a button.
TEST(ItemActionButtons, OverflowEntryRunsThroughTheSameWayAndTheCapsuleShowsItsPhases)
{
    Fixture f;
    CardAction second = httpAction("b", "Retry");
    second.confirm = "Retry ${item.title}?";
    const std::vector<CardAction> actions { httpAction("a", "Open"), second, httpAction("c", "Archive") };
    CardData item;
    item.id = "job-1";
    item.title = "Nightly build";
    ItemActionButtons bar(f.services, false);
    bar.setActions(actions, item, card());
    // Only "Open" stays inline; the menu lists the rest in their order.
    ASSERT_EQ(bar.inlineButtons().size(), 1u);
    ActionOverflowButton *overflow = bar.overflowButton();
    ASSERT_TRUE(overflow);

    std::unique_ptr<QMenu> menu(overflow->createMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Retry");
    EXPECT_EQ(menu->actions()[1]->text(), "Archive");
    // Triggering the entry opens the overflow's own confirmation, with ${item.title} filled from
    // the item.
    menu->actions()[0]->trigger();

    QMessageBox *box = overflow->flow()->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Retry Nightly build?");
    buttonTitled(box, "Retry")->click();
    ASSERT_EQ(f.runner.runs.size(), 1u);
    EXPECT_EQ(f.runner.runs[0].action.id, "b");
    EXPECT_EQ(f.runner.runs[0].context.item->id, "job-1");
    // While loading, the capsule shows a spinner and is disabled.
    EXPECT_TRUE(overflow->look().spinner);
    EXPECT_FALSE(overflow->isEnabled());

    f.runner.finish(0, ActionOutcome::failure("HTTP 409"));
    // An error with a message shows the xmark symbol and the message as text.
    EXPECT_EQ(overflow->look().symbol, "xmark");
    EXPECT_EQ(overflow->displayText(), "HTTP 409");
    // A redraw of the item keeps the capsule and its phase.
    bar.setActions(actions, item, card());
    // setActions with the same actions keeps the same overflow widget, so a redraw does not lose
    // the phase.
    EXPECT_EQ(bar.overflowButton(), overflow);
    EXPECT_EQ(overflow->state(), ActionExecutionState::error("HTTP 409"));
    // After 2000 ms the error is gone, and the capsule shows its ellipsis with no text again.
    f.scheduler.advance(2000ms);
    EXPECT_EQ(overflow->look().symbol, "ellipsis");
    EXPECT_EQ(overflow->displayText(), "");
}

// With hover-only display the row starts at opacity 0 and offset 8; hovering springs it in,
// partway after 100 ms and fully, at opacity 1 and offset 0, after 1100 ms.
TEST(ItemActionButtons, HiddenUntilHoveredAndSpringsIn)
{
    Fixture f;
    CardData item;
    item.id = "x";
    ItemActionButtons hidden(f.services, false);
    hidden.setActions({ httpAction("a", "Go") }, item, card());
    EXPECT_EQ(hidden.visibility(), (RowVisibility { 0, 8 }));
    hidden.setHovering(true);
    f.scheduler.advance(100ms);
    EXPECT_GT(hidden.visibility().opacity, 0);
    EXPECT_LT(hidden.visibility().offset, 8);
    f.scheduler.advance(1000ms);
    EXPECT_EQ(hidden.visibility(), (RowVisibility { 1, 0 }));

    // The second argument true shows the row at rest from the start, with no hover.
    ItemActionButtons always(f.services, true);
    always.setActions({ httpAction("a", "Go") }, item, card());
    EXPECT_EQ(always.visibility(), (RowVisibility { 1, 0 }));
}

// Six actions fit in one card row with no menu, and each button is matched to its action by id
// across redraws.
TEST(CardActionsBar, KeepsButtonsByIdAcrossRedraws)
{
    Fixture f;
    CardActionsBar bar(f.services);
    std::vector<CardAction> actions;
    for (int i = 0; i < 6; ++i)
        actions.push_back(httpAction("id" + std::to_string(i), "Action " + std::to_string(i)));
    bar.setActions(actions, card());
    ASSERT_EQ(bar.buttons().size(), 6u); // every action in one row, no menu
    ActionButtonView *running = bar.buttons()[2];
    // Pressing the third button puts it in loading before the redraw.
    running->click();

    // Reordered and relabelled: the running button is the same widget, still loading.
    std::vector<CardAction> next { actions[2], actions[0] };
    next[0].label = "Renamed";
    bar.setActions(next, card());
    // Only id2 and id0 remain, in that order; the other four buttons are dropped.
    ASSERT_EQ(bar.buttons().size(), 2u);
    EXPECT_EQ(bar.buttons()[0], running);
    EXPECT_EQ(running->state(), ActionExecutionState::loading());
    EXPECT_EQ(running->action().label, "Renamed");

    // An empty list removes every button.
    bar.setActions({}, card());
    EXPECT_TRUE(bar.buttons().empty());
}
