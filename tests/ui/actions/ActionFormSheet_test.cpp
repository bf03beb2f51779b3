// The action form sheet offscreen: keys, controls by type, values as plain text, and the
// pictures of the form and the action views for people to look at.

#include "ui/actions/ActionButtonView.h"
#include "ui/actions/ActionFormSheet.h"
#include "ui/actions/ActionOverflowButton.h"
#include "ui/actions/CardActionsBar.h"
#include "ui/actions/ItemActionButtons.h"

#include "ui/style/CardColors.h"

#include "fakes/FakeActionRunner.h"
#include "fakes/FakeScheduler.h"
#include "support/Artefacts.h"

#include <QCheckBox>
#include <QMenu>
#include <QHBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

// The label holds markup to show that card text is not read as rich text; each option's label is
// "Option " before its value, and value is the default.
ActionInput makeInput(std::string id, ActionInputType type, std::optional<std::string> value = {},
                      bool required = false, std::vector<std::string> options = {})
{
    ActionInput in;
    in.id = id;
    in.label = "Label <b>" + id + "</b>";
    in.type = type;
    in.value = std::move(value);
    in.required = required;
    if (!options.empty()) {
        in.options.emplace();
        for (const std::string &o : options)
            in.options->push_back({ "Option " + o, o });
    }
    return in;
}

// The label's ampersand checks that the submit button shows it literally and does not take it as a
// shortcut mark.
CardAction formAction(std::vector<ActionInput> inputs, std::optional<ActionStyle> style = {})
{
    CardAction a;
    a.id = "f";
    a.label = "Send & close";
    a.style = style;
    a.exec.type = "http";
    a.inputs = std::move(inputs);
    return a;
}

// Counts the cancel callback's calls and keeps each submitted set of values in order.
struct Calls
{
    int cancels = 0;
    std::vector<ActionFormValues> submits;
};

// The callbacks hold calls by reference, so calls must outlive the returned form.
std::unique_ptr<ActionFormSheet> sheet(const CardAction &action, Calls &calls)
{
    auto form = std::make_unique<ActionFormSheet>(
        action, CardState {}, std::nullopt, [&calls] { ++calls.cancels; },
        [&calls](const ActionFormValues &values) { calls.submits.push_back(values); });
    form->show();
    return form;
}

} // namespace

// Return is ignored while a required input is empty; a single space counts as filled and is
// submitted untrimmed.
TEST(ActionFormSheet, KeysAndButtonsCallTheirCallbacks)
{
    Calls calls;
    auto form = sheet(formAction({ makeInput("name", ActionInputType::text, {}, true) }), calls);
    QWidget *edit = form->control("name");
    // Return does nothing while a required input is empty.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(calls.submits.empty());
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(calls.submits.size(), 1u);
    EXPECT_EQ(calls.submits[0], (ActionFormValues { { "name", " " } }));

    // Escape, Cancel and the close button each call the cancel callback once, 3 in all, and none
    // submits.
    QTest::keyClick(edit, Qt::Key_Escape);
    form->cancelButton()->click();
    form->closeButton()->click();
    EXPECT_EQ(calls.cancels, 3);
    EXPECT_EQ(calls.submits.size(), 1u);
    // The sheet stays for its opener to remove.
    EXPECT_TRUE(form->isVisible());
}

// Each input type gets its own control, and every value comes back as text: several checked boxes
// as comma-joined values in option order, an unset value as an empty string.
TEST(ActionFormSheet, ControlsByTypeSubmitEveryValueAsText)
{
    Calls calls;
    auto form = sheet(formAction({
                          makeInput("t", ActionInputType::text, "preset"),
                          makeInput("area", ActionInputType::textarea),
                          makeInput("sel", ActionInputType::select, {}, true, { "a", "b" }),
                          makeInput("radio", ActionInputType::radio, "b", false, { "a", "b" }),
                          makeInput("boxes", ActionInputType::checkbox, "b,a", false, { "a", "b", "c" }),
                          makeInput("optional", ActionInputType::text),
                          makeInput("noOptions", ActionInputType::radio),
                      }),
                      calls);
    // A radio input without options gets no control, yet it is still submitted with an empty
    // value.
    EXPECT_FALSE(form->control("noOptions"));
    auto *select = qobject_cast<QComboBox *>(form->control("sel"));
    ASSERT_TRUE(select);
    // Two options plus a leading empty "Select..." entry make 3 items.
    EXPECT_EQ(select->count(), 3);
    EXPECT_EQ(select->itemText(0), "Select...");
    EXPECT_FALSE(form->submitButton()->isEnabled());
    // Index 2 is option "b", after the empty entry and "a"; activated is emitted by hand because
    // Qt emits it only for a user's choice, not for setCurrentIndex.
    select->setCurrentIndex(2);
    emit select->activated(2);
    EXPECT_EQ(select->count(), 2); // the empty entry is gone once a value is chosen
    EXPECT_EQ(select->currentText(), "Option b");
    EXPECT_TRUE(form->submitButton()->isEnabled());

    auto radios = form->control("radio")->findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 2);
    // The default "b" checks the second radio.
    EXPECT_TRUE(radios[1]->isChecked());
    auto boxes = form->control("boxes")->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 3);
    // The default "b,a" checks a and b whatever its order; clicking c below adds the third, and
    // submit sends "a,b,c".
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_FALSE(boxes[2]->isChecked());
    boxes[2]->click();
    QTest::keyClicks(form->control("area"), "line 1");
    QTest::keyClick(form->control("area"), Qt::Key_Return); // a line break, not a submit
    QTest::keyClicks(form->control("area"), "line 2");
    EXPECT_TRUE(calls.submits.empty());
    form->submitButton()->click();
    ASSERT_EQ(calls.submits.size(), 1u);
    EXPECT_EQ(calls.submits[0], (ActionFormValues { { "t", "preset" },
                                                    { "area", "line 1\nline 2" },
                                                    { "sel", "b" },
                                                    { "radio", "b" },
                                                    { "boxes", "a,b,c" },
                                                    { "optional", "" },
                                                    { "noOptions", "" } }));
    // Card text shows as it is written.
    bool found = false;
    // The label holding "<b>" must show those characters as written, in plain text.
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->text() == "Label <b>t</b>") {
            found = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    EXPECT_TRUE(found);
    // Qt shows "&&" as one literal ampersand, so the label's "&" is not a shortcut.
    EXPECT_EQ(form->submitButton()->text(), "Send && close");
    // The picture is saved for people to look at; the test needs only the save to succeed.
    EXPECT_TRUE(form->grab().save(test::artefact("action_form_sheet.png")));
}

// A destructive style tints submit red: its grab has a pixel within 30 of the resolved system red,
// while the primary one has none.
TEST(ActionFormSheet, SubmitTintFollowsTheStyle)
{
    Calls calls;
    auto destructive = sheet(formAction({}, ActionStyle::destructive), calls);
    auto primary = sheet(formAction({}, ActionStyle::primary), calls);
    const QImage red = destructive->submitButton()->grab().toImage();
    const QImage accent = primary->submitButton()->grab().toImage();
    EXPECT_TRUE(test::hasPixelNear(red, resolvedColor(systemColor(SystemColor::red), *destructive), 30));
    EXPECT_FALSE(test::hasPixelNear(accent, resolvedColor(systemColor(SystemColor::red), *primary), 30));
    // No inputs: submit at once, with nothing.
    destructive->submitButton()->click();
    // Both sheets share calls, so this click is the only submit recorded.
    EXPECT_EQ(calls.submits, (std::vector<ActionFormValues> { {} }));
}

// Builds one picture of a card bar, a row with one button per phase and an item bar, and saves it
// together with the item bar's overflow menu.
TEST(ActionViewsPictures, PhasesBarsAndOverflow)
{
    test::FakeActionRunner runner;
    FakeScheduler scheduler;
    ActionServices services { &runner, &scheduler };
    QWidget host;
    host.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&host);

    CardConfig config;
    config.name = "Card";
    auto action = [](std::string id, std::string label, std::optional<std::string> icon,
                     std::optional<ActionStyle> style) {
        CardAction a;
        a.id = std::move(id);
        a.label = std::move(label);
        a.icon = std::move(icon);
        a.style = style;
        a.exec.type = "http";
        return a;
    };
    auto *bar = new CardActionsBar(services);
    // The fourth action has an empty label and only an icon.
    bar->setActions({ action("1", "Deploy", "arrow.up", ActionStyle::primary), action("2", "Refresh", "arrow.clockwise", {}),
                      action("3", "Delete", "trash", ActionStyle::destructive), action("4", "", "gear", {}) },
                    config);
    column->addWidget(bar);

    // One button per phase.
    auto *phases = new QWidget;
    auto *row = new QHBoxLayout(phases);
    std::vector<ActionOutcome> outcomes { ActionOutcome::success(), ActionOutcome::failure("HTTP 500"),
                                          ActionOutcome { std::nullopt, true } };
    std::vector<ActionButtonView *> buttons;
    // Buttons 0 to 4 end up idle, loading, success, failure with a message and failure without
    // one.
    for (int i = 0; i < 5; ++i) {
        auto *b = new ActionButtonView(action("p" + std::to_string(i), "Run", "bolt", ActionStyle::primary), services,
                                       kCardActionSize);
        row->addWidget(b);
        buttons.push_back(b);
    }
    row->addStretch(1);
    column->addWidget(phases);
    // The run of buttons[1] is run 0 and never ends, so that button stays loading.
    buttons[1]->click(); // loading
    for (int i = 0; i < 3; ++i)
        buttons[2 + i]->click();
    // Runs 1 to 3 belong to buttons 2 to 4, hence 1 + i.
    for (int i = 0; i < 3; ++i)
        runner.finish(1 + i, outcomes[i]);
    EXPECT_EQ(buttons[2]->displayText(), "Done");
    EXPECT_EQ(buttons[3]->displayText(), "HTTP 500");
    EXPECT_EQ(buttons[4]->displayText(), "Failed");

    CardData item;
    item.id = "i";
    auto *items = new ItemActionButtons(services, true);
    items->setActions({ action("a", "Open", "arrow.up.right", {}), action("b", "Retry", "arrow.clockwise", {}),
                        action("c", "Remove", "trash", ActionStyle::destructive) },
                      item, config);
    column->addWidget(items);
    host.resize(420, 120);
    host.show();
    // The host is shown and events are processed so the layout is done before the grab.
    QCoreApplication::processEvents();
    const QImage picture = host.grab().toImage();
    EXPECT_TRUE(picture.save(test::artefact("action_views.png")));
    // The picture must hold a green and a red within 40 of the resolved system colours.
    EXPECT_TRUE(test::hasPixelNear(picture, resolvedColor(systemColor(SystemColor::green), host), 40));
    EXPECT_TRUE(test::hasPixelNear(picture, resolvedColor(systemColor(SystemColor::red), host), 40));

    // The menu is never shown, so it is sized to its hint before it is grabbed.
    std::unique_ptr<QMenu> menu(items->overflowButton()->createMenu());
    menu->resize(menu->sizeHint());
    EXPECT_TRUE(menu->grab().save(test::artefact("action_item_overflow_menu.png")));
}
