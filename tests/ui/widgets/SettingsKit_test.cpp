/*
 * Tests the settings form widgets one by one, then all together on a settings card. Address rows
 * copy into a fake clipboard and time their "Copied" feedback on a fake scheduler, so a test
 * advances the scheduler to run the reset instead of waiting. Accessibility roles are read through
 * QAccessible, and the last test saves a light and a dark image of the assembled kit.
 */
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/CopyableURLRow.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/InfoRow.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include "fakes/FakeClipboard.h"
#include "fakes/FakeScheduler.h"
#include "support/Artefacts.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;
using quillpane::test::artefact;

namespace {

// Rows built here keep references to this clipboard and scheduler, which outlive every row a test
// holds, since the fixture is destroyed after the test body.
class SettingsKitTest : public ::testing::Test
{
protected:
    // Showing the row and processing events settles layout; isVisible is false for any widget
    // whose window was never shown, so the visibility checks need this.
    std::unique_ptr<CopyableURLRow> row(std::optional<std::string> value, bool enabled)
    {
        auto r = std::make_unique<CopyableURLRow>("globe", QStringLiteral("HTTP"), std::move(value), enabled,
                                                  clipboard, scheduler);
        r->resize(320, r->sizeHint().height());
        r->show();
        QApplication::processEvents();
        return r;
    }

    FakeClipboard clipboard;
    FakeScheduler scheduler;
};

// NoRole when the widget has no accessible interface, so the comparison fails instead of
// dereferencing null.
QAccessible::Role roleOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace

// What each state of the row shows: disabled rows only their dimmed title and "Disabled", rows
// without a value only their title, and an empty value a line with a copy button.
TEST_F(SettingsKitTest, AddressRowStates)
{
    // The value line and the copy button are expected to appear together; an empty string counts
    // as a value, unlike nullopt, and disabled rows hide both whatever their value.
    const struct
    {
        const char *what;
        std::optional<std::string> value;
        bool enabled;
        bool valueLine;
        bool disabledText;
    } cases[] = {
        { "disabled with a value", "http://localhost:9876", false, false, true },
        { "enabled without a value", std::nullopt, true, false, false },
        { "enabled, empty value", "", true, true, false },
        { "enabled with a value", "http://localhost:9876", true, true, false },
    };
    for (const auto &c : cases) {
        const auto r = row(c.value, c.enabled);
        EXPECT_EQ(r->valueLine()->isVisible(), c.valueLine) << c.what;
        EXPECT_EQ(r->copyButton()->isVisible(), c.valueLine) << c.what;
        EXPECT_EQ(r->disabledLabel()->isVisible(), c.disabledText) << c.what;
    }
}

// The copy clears the clipboard and then writes to it, once each, so "before" is replaced by the
// empty text, and the button still switches to its copied state.
TEST_F(SettingsKitTest, CopyingTheEmptyValueWritesTheEmptyText)
{
    clipboard.content = "before";
    const auto r = row("", true);
    QTest::mouseClick(r->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_EQ(clipboard.writes, 1);
    EXPECT_EQ(clipboard.content, "");
    EXPECT_TRUE(r->copyButton()->isShowingCopied());
    EXPECT_EQ(r->copyButton()->shownText(), "Copied");
}

// A value too long for the line is cut in the middle; its tooltip (escaped) and the copy hold
// it whole.
TEST_F(SettingsKitTest, LongValueIsElidedButCopiedWhole)
{
    // Over 200 characters, with angle brackets to check that the tooltip escapes markup.
    const std::string value = "/home/user/.local/share/Quillpane/push/<a-very-long-identifier>/" + std::string(200, 'x') +
                              "/end.json";
    const auto r = row(value, true);
    const QString shown = r->valueLabel()->shownText();
    // The line keeps the value's start and end and puts the ellipsis character in the middle.
    EXPECT_LT(shown.size(), int(value.size()));
    EXPECT_TRUE(shown.startsWith("/home/user")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("end.json")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(r->valueLabel()->toolTip().contains("&lt;a-very-long-identifier&gt;"));
    // Plain text, so the brackets show as typed while the copy below still gets the whole value.
    EXPECT_EQ(r->valueLabel()->textFormat(), Qt::PlainText);
    QTest::mouseClick(r->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.content, value);
}

// Every press copies again and schedules its own reset; none is cancelled, so the feedback ends
// 1.5 s after the first of two presses 1 s apart.
TEST_F(SettingsKitTest, PressesOneSecondApart)
{
    const auto r = row("ws://localhost:9876/ws", true);
    CopyButton *copy = r->copyButton();
    QTest::mouseClick(copy, Qt::LeftButton);
    scheduler.advance(1000ms);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(clipboard.writes, 2);
    EXPECT_EQ(clipboard.clears, 2);
    // Timeline: the press at 0 ms schedules a reset for 1500 ms, the press at 1000 ms one for 2500
    // ms. At 1499 ms the first reset is still pending; at 1500 ms it runs and clears the feedback.
    scheduler.advance(499ms);
    EXPECT_TRUE(copy->isShowingCopied());
    scheduler.advance(1ms);
    EXPECT_FALSE(copy->isShowingCopied());
    EXPECT_EQ(copy->shownText(), "");
    scheduler.advance(1000ms); // the second reset finds it already off
    EXPECT_FALSE(copy->isShowingCopied());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The row is destroyed while its reset is still in the fake scheduler; advancing past it must
// leave the clipboard untouched and reach no destroyed widget.
TEST_F(SettingsKitTest, AResetAfterTheButtonIsGoneDoesNothing)
{
    auto r = row("x", true);
    QTest::mouseClick(r->copyButton(), Qt::LeftButton);
    r.reset();
    scheduler.advance(2000ms);
    EXPECT_EQ(clipboard.content, "x");
}

// Screen readers see the switch as a check box and the segments as radio buttons; the segmented
// control can hold no selection and reports only the user's choices.
TEST_F(SettingsKitTest, SwitchAndSegmentsForScreenReaders)
{
    SwitchToggle toggle(QStringLiteral("Show in Menu Bar"));
    EXPECT_EQ(roleOf(&toggle), QAccessible::CheckBox);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());

    // A new control has no selection (index -1). Only the click reaches activated: setting the
    // index in code, to 1 and later to -1, emits nothing, so chosen holds only 2.
    SegmentedControl segments({ "None", "Basic Auth", "Bearer Token" });
    EXPECT_EQ(segments.currentIndex(), -1);
    EXPECT_EQ(roleOf(segments.segment(0)), QAccessible::RadioButton);
    std::vector<int> chosen;
    QObject::connect(&segments, &SegmentedControl::activated, [&](int i) { chosen.push_back(i); });
    segments.setCurrentIndex(1);
    EXPECT_EQ(segments.currentIndex(), 1);
    segments.segment(2)->click();
    EXPECT_EQ(segments.currentIndex(), 2);
    // Segments are exclusive: checking segment 2 unchecks segment 1.
    EXPECT_FALSE(segments.segment(1)->isChecked());
    segments.setCurrentIndex(-1);
    EXPECT_EQ(segments.currentIndex(), -1);
    EXPECT_EQ(chosen, std::vector<int> { 2 });
}

TEST_F(SettingsKitTest, MenuPickerShowsAValueOutsideItsEntries)
{
    MenuPicker picker;
    // Each section adds a separator carrying its title before its entries, so two sections with
    // three entries give five actions: header, None, header, Number, Compact & short.
    picker.setSections({ { "None", { { "None", 0 } } },
                         { "Numbers", { { "Number", 1 }, { "Compact & short", 2 } } } });
    const QList<QAction *> actions = picker.popup()->actions();
    ASSERT_EQ(actions.size(), 5); // two section headers and three entries
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[0]->text(), "None");
    // The action text doubles the ampersand, because a single & in a QAction text marks a shortcut
    // letter, while the shown label keeps one.
    EXPECT_EQ(actions[4]->text(), "Compact && short");

    picker.setValue(2);
    EXPECT_EQ(picker.shownLabel(), "Compact & short");
    EXPECT_TRUE(actions[4]->isChecked());
    // 7 matches no entry, so the given label is shown and every action, including the earlier
    // checked one, is unchecked.
    picker.setValue(7, QStringLiteral("7 lines"));
    EXPECT_EQ(picker.shownLabel(), "7 lines");
    for (QAction *a : actions)
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();

    std::vector<int> chosen;
    QObject::connect(&picker, &MenuPicker::activated, [&](const QVariant &v) { chosen.push_back(v.toInt()); });
    // Action 3 is the "Number" entry; triggering it emits its value 1 and updates the label.
    actions[3]->trigger();
    EXPECT_EQ(chosen, std::vector<int> { 1 });
    EXPECT_EQ(picker.shownLabel(), "Number");
    // Not an auto-default button, so it does not become the default button of a dialog it has
    // focus in.
    EXPECT_FALSE(picker.autoDefault());
}

TEST_F(SettingsKitTest, IconButtonsAreNamedByTheirTooltipAndLabelsArePlain)
{
    // The caller owns the returned button; the text passed in becomes its accessible name.
    std::unique_ptr<PlainSymbolButton> close(closeButtonIcon(22, QStringLiteral("Close")));
    EXPECT_EQ(close->symbol(), "xmark.circle.fill");
    EXPECT_EQ(close->accessibleName(), "Close");

    // Markup in a warning is shown literally, not rendered.
    std::unique_ptr<QWidget> warning(fieldWarningRow(QStringLiteral("<b>not bold</b>")));
    const auto labels = warning->findChildren<ToneLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels[0]->text(), "<b>not bold</b>");

    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    // Adds a plus symbol and a title to the layout and returns both, with the title in the given
    // size and weight.
    const AddButtonLabel add = addButtonLabel(*layout, QStringLiteral("Add"), 11, QFont::Medium);
    EXPECT_EQ(add.plus->symbol(), "plus");
    EXPECT_EQ(add.title->text(), "Add");
    EXPECT_EQ(add.title->font().weight(), QFont::Medium);
}

TEST_F(SettingsKitTest, EveryFormSymbolIsInTheCatalog)
{
    // The symbol names used by the form widgets; each must be known to the catalog and render a
    // non-null image at 32 pixels.
    for (const char *name : { "plus", "pencil", "globe", "terminal", "doc.badge.clock", "doc.on.doc", "checkmark",
                              "xmark.circle.fill", "exclamationmark.triangle.fill", "arrow.down.circle",
                              "arrow.up.circle" }) {
        EXPECT_TRUE(SymbolCatalog::contains(name)) << name;
        EXPECT_FALSE(SymbolCatalog::image(name, 32, Qt::black).isNull()) << name;
    }
}

// The kit together on a settings card, for people to look at, light and dark.
TEST_F(SettingsKitTest, Grabs)
{
    // One card per scheme, each grab saved as an artefact for people to look at.
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        QWidget host;
        host.setPalette(paletteFor(scheme));
        host.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&host);
        auto *content = new QWidget;
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *stack = new QVBoxLayout(content);
        stack->setSpacing(12);
        stack->addWidget(new SettingsCardHeader(QStringLiteral("Local Push Server")));
        stack->addWidget(new InfoRow("checkmark", systemColor(SystemColor::green), QStringLiteral("Signed in")));
        stack->addWidget(new CopyableURLRow("globe", QStringLiteral("HTTP Endpoint"),
                                            std::string("http://localhost:9876/push/{card-id}"), true, clipboard,
                                            scheduler));
        auto *copied = new CopyableURLRow("terminal", QStringLiteral("Unix Socket"),
                                          std::string("/home/user/tmp/quillpane.sock"), true, clipboard, scheduler);
        stack->addWidget(copied);
        // A disabled row without a value, so the grab shows its "Disabled" state.
        stack->addWidget(new CopyableURLRow("doc.on.doc", QStringLiteral("Watch Folder"), std::nullopt, false,
                                            clipboard, scheduler));
        auto *switches = new QHBoxLayout;
        auto *on = new SwitchToggle(QStringLiteral("On"));
        on->setChecked(true);
        switches->addWidget(new ToneLabel(QStringLiteral("Enabled"), systemColor(SystemColor::primary), 13));
        switches->addStretch(1);
        switches->addWidget(on);
        switches->addWidget(new SwitchToggle(QStringLiteral("Off")));
        stack->addLayout(switches);
        auto *segments = new SegmentedControl({ "None", "Basic Auth", "Bearer Token", "OAuth2" });
        segments->setCurrentIndex(1);
        stack->addWidget(segments);
        auto *picker = new MenuPicker;
        picker->setEntries({ { "5 minutes", 300 } });
        picker->setValue(300);
        stack->addWidget(picker);
        stack->addWidget(fieldWarningRow(QStringLiteral("API endpoint must use HTTPS for remote connections.")));
        auto *addRow = new QHBoxLayout;
        addRow->setSpacing(4);
        addButtonLabel(*addRow, QStringLiteral("Add"), 11, QFont::Medium).setColor(systemColor(SystemColor::blue));
        addRow->addStretch(1);
        addRow->addWidget(closeButtonIcon(16, QStringLiteral("Remove")));
        stack->addLayout(addRow);
        column->addWidget(new SettingsCard(content));
        host.resize(420, host.sizeHint().height());
        host.show();
        QApplication::processEvents();
        // Pressing copy on the socket row puts it in its copied state before the grab.
        QTest::mouseClick(copied->copyButton(), Qt::LeftButton);
        QApplication::processEvents();
        const bool dark = scheme == ColorScheme::dark;
        const QImage image = host.grab().toImage();
        EXPECT_TRUE(image.save(artefact(dark ? "settings_kit_dark.png" : "settings_kit_light.png")));
        // The green of the signed-in check must appear; the tolerance of 40 allows for blending at
        // the edges of the drawn symbol.
        EXPECT_TRUE(test::hasPixelNear(image, systemColor(SystemColor::green).resolved(scheme), 40));
    }
}
