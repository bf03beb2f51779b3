/*
 * Tests the general settings page built by the shared settings fixture, which supplies fake
 * shortcuts, login item and clipboard along with a stepped scheduler and clock, so timed changes
 * are driven without real waiting. Each test flips switches, clicks segments or types in fields,
 * then checks both the stored setting and what the widgets show. The push-server tests act on the
 * push server the fixture provides, and several stop it before returning. The hook tests read the
 * agent files written under the fixture's home path.
 */
#include "ui/settings/GeneralSettingsView.h"

#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/HTTPPushServer.h"

#include "ui/settings/SettingsFixture.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/CopyableURLRow.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/ToneLabel.h"

#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using namespace std::chrono_literals;

// An ASSERT in a void helper returns from the helper only, so a missing row fails the test but the
// caller goes on.
void flip(SwitchRow *row)
{
    ASSERT_NE(row, nullptr);
    row->toggle()->click();
}

class GeneralTabTest : public SettingsFixture
{
};

TEST_F(GeneralTabTest, StoredIntervalOutsideTheChoicesSelectsNoSegmentUntilOneIsPicked)
{
    // 120 is not one of the picker's choices, so no segment is selected (index -1) until one is
    // clicked; segment 2 stores 300.
    settings->setDefaultRefreshInterval(120);
    auto view = makeGeneral();
    EXPECT_EQ(view->refreshPicker()->currentIndex(), -1);
    view->refreshPicker()->segment(2)->click();
    EXPECT_EQ(settings->defaultRefreshInterval(), 300);
    EXPECT_EQ(view->refreshPicker()->currentIndex(), 2);
}

TEST_F(GeneralTabTest, ShortcutSwitchesShowTheirRowsAndReachTheShortcuts)
{
    auto view = makeGeneral();
    view->show();
    ASSERT_TRUE(settings->globalShortcutEnabled());
    EXPECT_TRUE(view->mainShortcutRows()->isVisible());

    // Clears the recorded calls, so the check below sees only the calls the switch makes.
    shortcuts.calls.clear();
    flip(view->switchRow("Enable Global Shortcut"));
    EXPECT_FALSE(settings->globalShortcutEnabled());
    EXPECT_FALSE(view->mainShortcutRows()->isVisible());
    // Turning the main shortcut off hides its rows and unregisters toggleMainWindow exactly once.
    EXPECT_EQ(shortcuts.calls, (std::vector<std::pair<std::string, bool>> { { "toggleMainWindow", false } }));

    flip(view->switchRow("Toggle Floating Panels"));
    // The panels row follows its setting whichever way the flip left it.
    EXPECT_EQ(view->panelsShortcutRow()->isVisible(), settings->floatingPanelsShortcutEnabled());
    EXPECT_EQ(shortcuts.calls.back(),
              (std::pair<std::string, bool> { "toggleFloatingPanels", settings->floatingPanelsShortcutEnabled() }));

    flip(view->switchRow("Enable Global Shortcut"));
    EXPECT_TRUE(view->mainShortcutRows()->isVisible());
    EXPECT_EQ(shortcuts.calls.back(), (std::pair<std::string, bool> { "toggleMainWindow", true }));
    view->widget()->grab().save(test::artefact("settings-general.png"));
}

TEST_F(GeneralTabTest, ThemeChangesOnlyOnTheNextTurnOfTheEventLoop)
{
    auto view = makeGeneral();
    ASSERT_EQ(theme->appearanceMode(), AppearanceMode::system);
    // The click does not change the theme at once; the change lands only after the event loop
    // runs.
    view->themePicker()->segment(2)->click();
    EXPECT_EQ(theme->appearanceMode(), AppearanceMode::system);
    QCoreApplication::processEvents();
    EXPECT_EQ(theme->appearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(view->themePicker()->currentIndex(), 2);
}

TEST_F(GeneralTabTest, ThemeSegmentsShowTheirSymbolsAndTheServerSectionsHaveNoBox)
{
    auto view = makeGeneral();
    view->show();
    const SegmentedControl *themes = view->themePicker();
    ASSERT_EQ(themes->count(), 3);
    // The three segments map to symbols that must exist in the symbol catalog.
    const char *symbols[] = { "circle.lefthalf.filled", "sun.max.fill", "moon.fill" };
    const char *titles[] = { "System", "Light", "Dark" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(themes->symbol(i), symbols[i]);
        EXPECT_TRUE(SymbolCatalog::contains(symbols[i])) << symbols[i];
        EXPECT_EQ(themes->segment(i)->text(), titles[i]);
    }
    // The six sections are cards; the push server and hook sections stand on the page.
    const auto inCard = [](const QWidget *w) {
        for (; w; w = w->parentWidget())
            if (qobject_cast<const SettingsCard *>(w))
                return true;
        return false;
    };
    EXPECT_TRUE(inCard(themes));
    for (const QWidget *section : std::initializer_list<const QWidget *> {
             view->pushServerSection(), view->claudeSection(), view->geminiSection() })
        EXPECT_FALSE(inCard(section)) << section->metaObject()->className();
    // The push server section sits directly on the page widget, with no wrapper between.
    EXPECT_EQ(view->pushServerSection()->parentWidget(), view->widget());
    view->widget()->grab().save(test::artefact("settings-general-sections.png"));
}

TEST_F(GeneralTabTest, StartupSwitchesAndLocationWriteThrough)
{
    auto view = makeGeneral();
    // The switches name the places this desktop has.
    EXPECT_NE(view->switchRow("Show in Taskbar"), nullptr);
    // No label may name places that belong to another desktop.
    for (const QLabel *label : view->findChildren<QLabel *>())
        for (const char *place : { "Dock", "MacBook" })
            EXPECT_FALSE(label->text().contains(QLatin1String(place))) << label->text().toStdString();
    flip(view->switchRow("Launch at Login"));
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(loginItem.calls.back(), true);
    // The location says where it goes: there is no device location here, and no weather card.
    bool told = false;
    for (const QLabel *label : view->findChildren<QLabel *>()) {
        for (const char *missing : { "GPS", "Weather card", "device location" })
            EXPECT_FALSE(label->text().contains(QLatin1String(missing))) << label->text().toStdString();
        // The location help text must be present and must say where the value goes.
        told = told || label->text().startsWith("Handed to your card scripts as QUILLPANE_WEATHER_LOCATION");
    }
    EXPECT_TRUE(told);
    // The location is stored as typed, surrounding spaces included, with each keystroke.
    QTest::keyClicks(view->locationField(), " Leeds ");
    EXPECT_EQ(settings->weatherLocation(), " Leeds ");
    view->locationField()->selectAll();
    // Clearing the field stores an empty string.
    QTest::keyClick(view->locationField(), Qt::Key_Backspace);
    EXPECT_EQ(settings->weatherLocation(), "");
}

TEST_F(GeneralTabTest, RecorderStoresACombinationAndRefusesABareKey)
{
    auto view = makeGeneral();
    view->show();
    ShortcutRecorder *recorder = view->mainRecorder();
    // Editing has to finish before the recorder stores the combination.
    recorder->setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    emit recorder->editingFinished();
    EXPECT_EQ(shortcuts.combination("toggleMainWindow"), "Ctrl+Alt+K");

    // A bare key is refused, and the recorder shows the last stored combination again.
    recorder->setKeySequence(QKeySequence(Qt::Key_A));
    emit recorder->editingFinished();
    EXPECT_EQ(shortcuts.combination("toggleMainWindow"), "Ctrl+Alt+K");
    EXPECT_EQ(recorder->keySequence(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));

    // A second combination typed before recording ends is dropped.
    recorder->setKeySequence(QKeySequence(QKeyCombination(Qt::SHIFT | Qt::Key_F5), QKeyCombination(Qt::Key_B)));
    emit recorder->editingFinished();
    EXPECT_EQ(shortcuts.combination("toggleMainWindow"), "Shift+F5");

    const struct
    {
        QKeyCombination combination;
        bool global;
    } cases[] = {
        { Qt::Key_A, false },          { Qt::SHIFT | Qt::Key_A, false }, { Qt::META | Qt::Key_A, true },
        { Qt::ALT | Qt::Key_1, true }, { Qt::Key_F12, true },            { Qt::CTRL | Qt::Key_Control, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isGlobalCombination(c.combination), c.global) << QKeySequence(c.combination).toString().toStdString();
}

TEST_F(GeneralTabTest, RecordersAreDisabledWhereShortcutsAreUnavailable)
{
    // Where global shortcuts are unavailable, the recorders are disabled and their tooltips name
    // the command-line flags to bind instead.
    shortcuts.available = false;
    auto view = makeGeneral();
    EXPECT_FALSE(view->mainRecorder()->isEnabled());
    EXPECT_TRUE(view->mainRecorder()->toolTip().contains("quillpane --toggle-main-window"));
    EXPECT_TRUE(view->panelsRecorder()->toolTip().contains("quillpane --toggle-floating-panels"));
}

class PushServerSectionTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        general = makeGeneral();
        general->show();
        section = general->pushServerSection();
    }
    // The port is applied only when Return is pressed; typing alone changes nothing.
    void submit(const QString &text)
    {
        section->portField()->setText(text);
        QTest::keyClick(section->portField(), Qt::Key_Return);
    }

    std::unique_ptr<GeneralSettingsView> general;
    LocalPushServerSettingsView *section = nullptr;
};

TEST_F(PushServerSectionTest, PortTable)
{
    // Accepted ports are listened on before they are taken: free ones, written as the field
    // allows (the texts themselves are SettingsTexts' table).
    const std::uint16_t plain = test::freePort(), plus = test::freePort(), zero = test::freePort();
    const struct
    {
        QString text;
        int applied; // 0: refused
    } cases[] = { { QString::number(plain), plain }, { "+" + QString::number(plus), plus },
                  { "0" + QString::number(zero), zero }, { "1023", 0 }, { "0", 0 }, { "65536", 0 }, { "", 0 },
                  { " 8080", 0 }, { "80a", 0 }, { "-0", 0 } };
    for (const auto &c : cases) {
        const std::uint16_t before = pushServer->httpPort();
        submit(c.text);
        if (c.applied) {
            EXPECT_EQ(pushServer->httpPort(), c.applied) << c.text.toStdString();
            EXPECT_EQ(defaults.integerValue("localPushHttpPort"), c.applied) << c.text.toStdString();
            EXPECT_FALSE(section->portError()->isVisible()) << c.text.toStdString();
            // An accepted entry stays as typed, "+" or leading zero included.
            EXPECT_EQ(section->portField()->text(), c.text); // kept as typed
            EXPECT_EQ(section->endpointRow()->valueLabel()->text().toStdString(), pushEndpointText(c.applied));
        } else {
            EXPECT_EQ(pushServer->httpPort(), before) << c.text.toStdString();
            EXPECT_TRUE(section->portError()->isVisible()) << c.text.toStdString();
            // A refused entry puts the current port back in the field.
            EXPECT_EQ(section->portField()->text(), QString::number(before)) << c.text.toStdString();
        }
        // Two seconds pass, so each refusal's message has ended before the next case.
        scheduler.advance(2s);
    }
    pushServer->stop();
}

TEST_F(PushServerSectionTest, APortInUseIsNotTakenAndTheSectionSaysSo)
{
    // Installing a hook first means the agent file holds the endpoint, so the test can check that
    // a refused port leaves that file alone.
    flip(general->claudeSection()->installSwitch());
    submit(QString::number(port));
    ASSERT_TRUE(pushServer->httpServer());
    const std::string hooks = readText(homePath(".claude/settings.json"));
    ASSERT_NE(hooks.find(mcpEndpointText(port)), std::string::npos);

    // Holding a port here makes the next submit hit a port in use.
    QTcpServer other; // another program
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    const std::uint16_t held = other.serverPort();
    submit(QString::number(held));
    // The server, the stored port, and the agent file all keep the old port.
    EXPECT_EQ(pushServer->httpPort(), port);
    EXPECT_EQ(pushServer->httpServer()->port(), port);
    EXPECT_EQ(defaults.integerValue("localPushHttpPort"), port);
    EXPECT_EQ(readText(homePath(".claude/settings.json")), hooks);
    EXPECT_TRUE(section->portProblem()->isVisible());
    EXPECT_EQ(section->portProblem()->text(), "Port " + QString::number(held) + " is in use");
    EXPECT_EQ(section->endpointRow()->valueLabel()->text().toStdString(), pushEndpointText(port));

    // A port that can be listened on is taken, and the message goes.
    const std::uint16_t next = test::freePort();
    submit(QString::number(next));
    EXPECT_EQ(pushServer->httpServer()->port(), next);
    EXPECT_FALSE(section->portProblem()->isVisible());
    EXPECT_NE(readText(homePath(".claude/settings.json")).find(mcpEndpointText(next)), std::string::npos);

    // Started on a port that is held, as at a launch: the socket and the drop folder run, so
    // the header says so, and the port row says why HTTP does not.
    pushServer->stop();
    pushServer->setHttpPort(held);
    pushServer->start();
    // No HTTP server exists, yet the header reads Running because the other transports still run.
    EXPECT_FALSE(pushServer->httpServer());
    EXPECT_EQ(section->status()->text(), "Running");
    EXPECT_TRUE(section->portProblem()->isVisible());
    EXPECT_EQ(section->portProblem()->text(), "Port " + QString::number(held) + " is in use");
    pushServer->stop();
}

TEST_F(PushServerSectionTest, ReapplyingTheSamePortRestarts)
{
    const bool before = pushServer->isRunning();
    ASSERT_FALSE(before);
    // Submitting the current port starts a server that was stopped.
    submit(QString::number(port));
    EXPECT_TRUE(pushServer->isRunning());
    EXPECT_EQ(section->status()->text(), "Running");
    pushServer->stop();
}

TEST_F(PushServerSectionTest, EachRefusalEndsItsMessageTwoSecondsLater)
{
    // Refused at t = 0, then again at 1.5 s; the message hides at 2 s, counted from the first
    // refusal and not restarted by the second.
    submit("80");
    scheduler.advance(1500ms);
    submit("81");
    EXPECT_TRUE(section->portError()->isVisible());
    scheduler.advance(500ms);
    EXPECT_FALSE(section->portError()->isVisible()); // 2 s after the first refusal
    submit("82");
    // An accepted port hides the message without waiting for the timer.
    submit(QString::number(port)); // an accepted port hides it at once
    EXPECT_FALSE(section->portError()->isVisible());
    pushServer->stop();
}

TEST_F(PushServerSectionTest, SwitchesDecideWhatShows)
{
    EXPECT_TRUE(section->transports()->isVisible());
    // Turning HTTP off hides the port row and the section that depends on it.
    flip(section->httpSwitch());
    EXPECT_FALSE(pushServer->httpServerEnabled());
    EXPECT_FALSE(section->portRow()->isVisible());
    EXPECT_FALSE(section->mcpSection()->isVisible());
    // The master switch stops the server, hides every transport, and stores false.
    flip(section->masterSwitch());
    EXPECT_FALSE(pushServer->serverEnabled());
    EXPECT_FALSE(section->transports()->isVisible());
    EXPECT_EQ(section->status()->text(), "Stopped");
    EXPECT_FALSE(defaults.boolValue("localPushServerEnabled"));
    // The field takes the stored port again when it comes back into view.
    section->portField()->setText("typed");
    flip(section->masterSwitch());
    flip(section->httpSwitch());
    EXPECT_EQ(section->portField()->text(), QString::number(port));
    pushServer->stop();
}

TEST_F(PushServerSectionTest, CountersFollowTheServer)
{
    EXPECT_EQ(section->pushCount()->text(), "0");
    EXPECT_FALSE(section->lastPushColumn()->isVisible());
    clock.current = std::chrono::system_clock::now(); // the server stamps pushes with the real time
    add(*manager, makeCard("Meter", CardSource::push("meter")));
    PushData data = PushData::fromJson(Json::parse(R"({"value": 3})"));
    data.card = "meter";
    // A push increments the count and reveals the last-push column.
    pushServer->handlePush(data);
    EXPECT_EQ(section->pushCount()->text(), "1");
    EXPECT_TRUE(section->lastPushColumn()->isVisible());
    const QString first = section->lastPushText()->text();
    EXPECT_FALSE(first.isEmpty());
    clock.advance(std::chrono::minutes(3));
    // Moving the clock three minutes and giving the scheduler a one-second tick refreshes the
    // relative last-push text.
    scheduler.advance(1s);
    EXPECT_NE(section->lastPushText()->text(), first);
}

class HookSectionsTest : public SettingsFixture
{
};

TEST_F(HookSectionsTest, StatusRowsCopyAndSwitch)
{
    auto view = makeGeneral();
    view->show();
    AgentHookSection *section = view->claudeSection();
    EXPECT_EQ(section->status()->text(), "Not Installed");
    EXPECT_FALSE(section->installedBlock()->isVisible());
    EXPECT_FALSE(section->warningRow()->isVisible());

    // Installing writes the hook, shows the config block, and copying puts the hook URL on the
    // clipboard.
    flip(section->installSwitch());
    EXPECT_TRUE(claude->status().isInstalled());
    EXPECT_EQ(section->status()->text(), "Installed");
    EXPECT_TRUE(section->installedBlock()->isVisible());
    EXPECT_EQ(section->codeBox()->text().toStdString(), hookJSON(port));
    section->copyButton()->click();
    EXPECT_EQ(clipboard.content, hookURL(port));

    flip(section->installSwitch());
    EXPECT_EQ(claude->status(), HookInstallStatus::notInstalled());
    EXPECT_FALSE(section->installedBlock()->isVisible());

    AgentHookSection *geminiSection = view->geminiSection();
    flip(geminiSection->installSwitch());
    EXPECT_TRUE(gemini->status().isInstalled());
    // The second agent shows its script path and has no copy button.
    EXPECT_EQ(geminiSection->codeBox()->text(), "~/.gemini/quillpane-hook.sh");
    EXPECT_EQ(geminiSection->copyButton(), nullptr);

    // A settings file that is not an object: the error shows twice and the switch reads off.
    writeText(homePath(".claude/settings.json"), "[1]");
    flip(section->installSwitch());
    EXPECT_TRUE(section->status()->text().startsWith("Error: "));
    EXPECT_TRUE(section->errorRow()->isVisible());
    // The error row holds the status text without its "Error: " prefix.
    EXPECT_EQ(QStringLiteral("Error: ") + section->errorText()->text(), section->status()->text());
    EXPECT_FALSE(section->installSwitch()->toggle()->isChecked());

    // Disabling and restarting the server shows the warning in both hook sections.
    pushServer->setServerEnabled(false);
    pushServer->restart();
    EXPECT_TRUE(section->warningRow()->isVisible());
    EXPECT_TRUE(geminiSection->warningRow()->isVisible());
    view->widget()->grab().save(test::artefact("settings-general-hooks.png"));
}

TEST_F(HookSectionsTest, AcceptedPortRewritesBothAgentsHooks)
{
    auto view = makeGeneral();
    view->show();
    flip(view->claudeSection()->installSwitch());
    flip(view->geminiSection()->installSwitch());
    const std::uint16_t next = test::freePort();
    LocalPushServerSettingsView *section = view->pushServerSection();
    // Accepting a new port rewrites both agents' hooks at once.
    section->portField()->setText(QString::number(next));
    QTest::keyClick(section->portField(), Qt::Key_Return);
    const std::string claudeSettings = readText(homePath(".claude/settings.json"));
    EXPECT_NE(claudeSettings.find(hookURL(next)), std::string::npos);
    EXPECT_NE(claudeSettings.find(mcpEndpointText(next)), std::string::npos);
    // No trace of the old port remains in the file.
    EXPECT_EQ(claudeSettings.find(":" + std::to_string(port) + "/"), std::string::npos);
    // The second agent's script is regenerated for the new port.
    EXPECT_EQ(readText(gemini->scriptPath()), GeminiHookInstaller::scriptText(next));
    EXPECT_EQ(view->claudeSection()->codeBox()->text().toStdString(), hookJSON(next));
    pushServer->stop();
}

} // namespace
} // namespace quillpane
