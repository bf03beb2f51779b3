// The built program's windows on a desktop of its own: the ordinary window without a tray
// (hidden to the taskbar, brought back by starting the program again, left in view by the
// settings, closed by Ctrl+Q), the settings window closing from the keyboard and opening again
// however it was put away, and the welcome shown while there are no cards.
// Skipped where the X tools are not installed.

#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/OutputPipe.h"
#include "support/PrivateDesktop.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStyleHints>
#include <QThread>

#include <gtest/gtest.h>

namespace quillpane::test {
namespace {

const QStringList kTools = { "Xvfb", "trayer", "openbox", "xdotool", "xwininfo", "xprop", "import" };

// The footer's buttons, from the bottom corners of the ordinary (square) window.
constexpr QPoint kHideFromBottomRight { -28, -15 };
constexpr QPoint kSettingsFromBottomLeft { 40, -15 };

class ProgramWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(programPath()).isExecutable())
            GTEST_SKIP() << "program not built";
        if (const QString tool = PrivateDesktop::missingTool(kTools); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed (tools/deps installs it)";
        ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    }

    // Without a tray host the main window opens by itself as an ordinary window.
    std::optional<XWindow> ordinaryWindow() const
    {
        return desktop.waitForWindow(ProgramOnDesktop::shownWindow({ 440, 390 }), 15s);
    }

    PrivateDesktop desktop;
};

TEST_F(ProgramWindowsTest, WithoutATrayHideMinimisesAndStartingAgainBringsTheWindowBack)
{
    ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    ProgramOnDesktop program(desktop, "{}");
    ASSERT_TRUE(program.start());
    const std::optional<XWindow> window = ordinaryWindow();
    ASSERT_TRUE(window) << desktop.describe();
    ASSERT_TRUE(waitUntil([&] { return desktop.wmState(window->id) == "Normal"; }));

    desktop.click(window->geometry.bottomRight() + kHideFromBottomRight);
    ASSERT_TRUE(waitUntil([&] { return desktop.wmState(window->id) == "Iconic"; }))
        << "Hide left the window " << desktop.wmState(window->id).toStdString();

    // What a launcher or a second `quillpane` does: the running copy takes over.
    EXPECT_EQ(program.launchAgain(), 0);
    EXPECT_TRUE(waitUntil([&] { return desktop.wmState(window->id) == "Normal"; }))
        << "the window stayed " << desktop.wmState(window->id).toStdString();
    EXPECT_TRUE(desktop.waitForWindow([&](const XWindow &w) { return w.id == window->id && w.viewable; }, 5s));
    EXPECT_TRUE(program.running());
}

TEST_F(ProgramWindowsTest, WithoutATraySettingsLeaveTheWindowInViewAndControlQQuits)
{
    // openbox with no taskbar: a window minimised there shows nowhere.
    ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    ProgramOnDesktop program(desktop, "{}");
    ASSERT_TRUE(program.start());
    const std::optional<XWindow> window = ordinaryWindow();
    ASSERT_TRUE(window) << desktop.describe();
    ASSERT_TRUE(waitUntil([&] { return desktop.wmState(window->id) == "Normal"; }));

    desktop.click(window->geometry.bottomLeft() + kSettingsFromBottomLeft);
    const auto isSettings = [](const XWindow &w) { return w.name == "Quillpane Settings" && w.viewable; };
    const std::optional<XWindow> settings = desktop.waitForWindow(isSettings, 10s);
    ASSERT_TRUE(settings) << "the footer's Settings opened nothing" << desktop.describe();
    desktop.screenshot().save(artefact("desktop_no_tray_settings_open.png"));
    EXPECT_EQ(desktop.wmState(window->id), "Normal");

    desktop.keys(settings->id, { "Escape" });
    ASSERT_TRUE(desktop.waitUntilGone(settings->id));
    desktop.screenshot().save(artefact("desktop_no_tray_settings_closed.png"));
    EXPECT_EQ(desktop.wmState(window->id), "Normal") << "the window is left where nobody can reach it";
    EXPECT_TRUE(desktop.waitForWindow([&](const XWindow &w) { return w.id == window->id && w.viewable; }, 5s));

    // What the start line says quits the program without a tray menu.
    desktop.keys(window->id, { "ctrl+q" });
    EXPECT_TRUE(waitUntil([&] { return !program.running(); }, 15s)) << "Ctrl+Q in the window did not quit";
}

// Quitting is watched as a stop signal is: a stop that then hangs (here on a standard output
// nobody reads, as it might on a file reader of a hung mount) still ends, by the forced way.
TEST_F(ProgramWindowsTest, ControlQEndsTheProgramAlsoWhenItsStopHangs)
{
    ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    // No cards, so nothing prints a line before the stop does (--verbose: the push server's).
    ProgramOnDesktop program(desktop,
                             QByteArray(R"({"defaultCardsV2Installed": true, "cardConfigs": [], )"
                                        R"("localPushServerEnabled": true, "localPushHttpPort": )") +
                                 QByteArray::number(freePort()) + "}");
    OutputPipe output;
    ASSERT_TRUE(output.ok());
    output.attach(program.process());
    ASSERT_TRUE(program.start({ "--verbose" }));
    const std::optional<XWindow> window = ordinaryWindow();
    ASSERT_TRUE(window) << desktop.describe();
    ASSERT_TRUE(waitUntil([&] { return desktop.wmState(window->id) == "Normal"; }));

    output.fill();
    desktop.keys(window->id, { "ctrl+q" });
    // Generous: the deadline is longer in a sanitized build.
    ASSERT_TRUE(waitUntil([&] { return !program.running(); }, 60s)) << "a quit whose stop hangs never ended";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 1);
    EXPECT_TRUE(program.output().contains("not stopped in order")) << program.output().toStdString();
}

TEST_F(ProgramWindowsTest, SettingsWindowClosesWithEscapeAndControlW)
{
    ASSERT_TRUE(desktop.startTrayHost(24));
    // First on a bare X server, then under a window manager.
    for (const bool windowManager : { false, true }) {
        SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
        if (windowManager) {
            ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
        }
        ProgramOnDesktop program(desktop, "{}");
        ASSERT_TRUE(program.start());
        const std::optional<XWindow> icon = desktop.waitForWindow(&ProgramOnDesktop::isTrayIcon);
        ASSERT_TRUE(icon) << desktop.describe();

        // The tray menu's entries, counted from the top: About, Settings...
        struct Entry
        {
            int downs;
            const char *title;
        };
        for (const Entry entry : { Entry { 2, "Quillpane Settings" } }) {
            for (const char *keys : { "Escape", "ctrl+w" }) {
                SCOPED_TRACE(std::string(entry.title) + " " + keys);
                const auto isMenu = [](const XWindow &w) {
                    return ProgramOnDesktop::isProgramWindow(w) && w.viewable && w.geometry.height() > 60 &&
                        w.geometry.width() < 400;
                };
                std::optional<XWindow> menu;
                // The first right click after one of the program's windows closed often opens
                // nothing on these desktops: a second one does.
                for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
                    desktop.click(icon->geometry.center(), 3);
                    menu = desktop.waitForWindow(isMenu, 2s);
                }
                ASSERT_TRUE(menu) << "no tray menu" << desktop.describe();
                QStringList presses;
                for (int i = 0; i < entry.downs; ++i)
                    presses << "Down";
                desktop.run("xdotool", QStringList { "key" } + presses + QStringList { "Return" });
                const std::optional<XWindow> window = desktop.waitForWindow(
                    [&](const XWindow &w) { return w.name == QLatin1String(entry.title) && w.viewable; }, 5s);
                ASSERT_TRUE(window) << desktop.describe();
                desktop.keys(window->id, { keys });
                EXPECT_TRUE(desktop.waitUntilGone(window->id)) << "the window stayed open";
            }
        }
    }
}

// Settings opens again however it was put away, ten times in a row: from the tray menu's
// "Settings..." and from the footer, with a tray and without one, after a close by Esc, Ctrl+W
// or the window manager (Alt+F4), with the drop-down shown and hidden between, a tab or a sheet
// opened inside, the program's windows all inactive, and after the window manager minimised it
// (no taskbar shows it: the openers are the only way back).
class SettingsReopenTest : public ProgramWindowsTest
{
protected:
    // What happens between a close and the next opening, or to the open window.
    enum class Step { none, dropDownShownAndHidden, tabInside, sheetInside, nothingActive, minimised };

    static bool isSettings(const XWindow &w) { return w.name == QLatin1String("Quillpane Settings"); }

    // The settings window once it is on the screen, in the normal state.
    std::optional<XWindow> settingsShown() const
    {
        std::optional<XWindow> shown;
        waitUntil([&] {
            shown = desktop.waitForWindow([](const XWindow &w) { return isSettings(w) && w.viewable; }, 1s);
            return shown && desktop.wmState(shown->id) == "Normal";
        }, 10s);
        return shown;
    }
    bool settingsGone() const
    {
        return waitUntil([&] {
            const std::vector<XWindow> all = desktop.windows();
            return std::none_of(all.begin(), all.end(), [](const XWindow &w) { return isSettings(w) && w.viewable; });
        }, 10s);
    }
    // The drop-down (with a tray) or the ordinary window (without one), once shown.
    std::optional<XWindow> mainWindow(std::chrono::milliseconds deadline = 10s) const
    {
        return desktop.waitForWindow([](const XWindow &w) {
            return ProgramOnDesktop::shownWindow({ 440, 390 })(w) && w.name == QLatin1String("Quillpane");
        }, deadline);
    }
    void clickFooterSettings()
    {
        std::optional<XWindow> window = mainWindow(1s);
        if (!window && icon) {
            desktop.click(icon->geometry.center());
            window = mainWindow();
        }
        ASSERT_TRUE(window) << "no window with the footer" << desktop.describe();
        desktop.click(window->geometry.bottomLeft() + kSettingsFromBottomLeft);
    }
    void chooseTrayMenuSettings()
    {
        const auto isMenu = [](const XWindow &w) {
            return ProgramOnDesktop::isProgramWindow(w) && w.viewable && w.geometry.height() > 60 &&
                w.geometry.width() < 400;
        };
        // Two presses on the icon within the double-click interval are a double click, which
        // opens no menu: each opening here is a click of its own, as a hand's would be.
        const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (lastRightClick.isValid() && lastRightClick.elapsed() <= interval)
            QThread::msleep(static_cast<unsigned long>(interval - lastRightClick.elapsed() + 1));
        desktop.click(icon->geometry.center(), 3);
        lastRightClick.start();
        ASSERT_TRUE(desktop.waitForWindow(isMenu, 5s)) << "no tray menu" << desktop.describe();
        desktop.run("xdotool", { "key", "Down", "Down", "Return" });
    }
    // A click inside the settings window, from its top left corner.
    void clickSettings(const XWindow &settings, QPoint at) const { desktop.click(settings.geometry.topLeft() + at); }

    void before(Step step)
    {
        switch (step) {
        case Step::dropDownShownAndHidden:
            if (icon) {
                // Shown from the icon, hidden by its Hide button.
                desktop.click(icon->geometry.center());
                const std::optional<XWindow> window = mainWindow();
                ASSERT_TRUE(window) << desktop.describe();
                desktop.click(window->geometry.bottomRight() + kHideFromBottomRight);
                ASSERT_TRUE(waitUntil([&] { return !mainWindow(0s); }, 10s)) << desktop.describe();
            }
            break;
        case Step::nothingActive:
            // A click on the bare desktop: no window of the program keeps the focus.
            desktop.click({ 20, PrivateDesktop::kScreen.height() - 20 });
            break;
        default:
            break;
        }
    }
    void inside(Step step, const XWindow &settings)
    {
        // The tab bar's buttons are centred: AI Agents in the middle, Cards one to its left.
        const int middle = settings.geometry.width() / 2;
        switch (step) {
        case Step::tabInside:
            clickSettings(settings, { middle, 41 });
            break;
        case Step::sheetInside: {
            clickSettings(settings, { middle - 77, 41 });
            // The Cards tab's "Add Card" at the right of its button row; Esc cancels the sheet.
            clickSettings(settings, { settings.geometry.width() - 60, 138 });
            const std::optional<XWindow> sheet = desktop.waitForWindow(
                [](const XWindow &w) { return w.name == QLatin1String("Add Card") && w.viewable; }, 10s);
            ASSERT_TRUE(sheet) << "no Add Card sheet" << desktop.describe();
            desktop.keys(sheet->id, { "Escape" });
            ASSERT_TRUE(desktop.waitUntilGone(sheet->id, 10s));
            break;
        }
        default:
            break;
        }
    }

    // Ten openings, each by the opener and with the step of its round, each closed in turn by
    // Esc, Ctrl+W and the window manager; a minimised window is opened again before its close.
    void tenOpeningsAndCloses(const std::vector<std::pair<bool, Step>> &rounds)
    {
        const char *closers[] = { "Escape", "ctrl+w", "alt+F4" };
        for (std::size_t round = 0; round < rounds.size(); ++round) {
            const auto [fromTrayMenu, step] = rounds[round];
            SCOPED_TRACE("round " + std::to_string(round) + (fromTrayMenu ? ", tray menu" : ", footer") +
                         ", step " + std::to_string(int(step)));
            const auto open = [&] {
                if (fromTrayMenu)
                    chooseTrayMenuSettings();
                else
                    clickFooterSettings();
            };
            before(step);
            open();
            std::optional<XWindow> settings = settingsShown();
            ASSERT_TRUE(settings) << "Settings did not open" << desktop.describe();
            inside(step, *settings);
            if (step == Step::minimised) {
                desktop.run("xdotool", { "windowminimize", "--sync", settings->id });
                ASSERT_TRUE(settingsGone()) << desktop.describe();
                open();
                settings = settingsShown();
                ASSERT_TRUE(settings) << "a minimised Settings did not open again" << desktop.describe();
            }
            desktop.keys(settings->id, { closers[round % std::size(closers)] });
            ASSERT_TRUE(settingsGone()) << "Settings did not close" << desktop.describe();
        }
    }

    std::optional<XWindow> icon; // the tray icon, with a tray
    QElapsedTimer lastRightClick;
};

TEST_F(SettingsReopenTest, WithATrayFromItsMenuAndTheFooter)
{
    ASSERT_TRUE(desktop.startTrayHost(24));
    ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    ProgramOnDesktop program(desktop, "{}");
    ASSERT_TRUE(program.start());
    icon = desktop.waitForWindow(&ProgramOnDesktop::isTrayIcon);
    ASSERT_TRUE(icon) << desktop.describe();
    tenOpeningsAndCloses({ { true, Step::none },
                           { false, Step::none },
                           { true, Step::dropDownShownAndHidden },
                           { false, Step::tabInside },
                           { true, Step::minimised },
                           { false, Step::nothingActive },
                           { true, Step::sheetInside },
                           { false, Step::minimised },
                           { true, Step::nothingActive },
                           { false, Step::dropDownShownAndHidden } });
    EXPECT_TRUE(program.running());
}

TEST_F(SettingsReopenTest, WithoutATrayFromTheFooter)
{
    ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    ProgramOnDesktop program(desktop, "{}");
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(ordinaryWindow()) << desktop.describe();
    tenOpeningsAndCloses({ { false, Step::none },
                           { false, Step::tabInside },
                           { false, Step::nothingActive },
                           { false, Step::minimised },
                           { false, Step::sheetInside },
                           { false, Step::none },
                           { false, Step::minimised },
                           { false, Step::nothingActive },
                           { false, Step::tabInside },
                           { false, Step::none } });
    EXPECT_TRUE(program.running());
}

TEST_F(ProgramWindowsTest, TheWelcomeOffersNoPhoneAppLinkWithoutAStorePage)
{
    // No cards (the default ones were installed and deleted): the welcome fills the window.
    ProgramOnDesktop program(desktop, R"({"defaultCardsV2Installed": true})");
    ASSERT_TRUE(program.start());
    const std::optional<XWindow> window = ordinaryWindow();
    ASSERT_TRUE(window) << desktop.describe();

    // Below the blue "Add Card" button: the rows of text down to the footer.
    const auto textRowsBelowTheAddButton = [&](const QImage &shot) {
        const QRect area = window->geometry;
        const auto blue = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.blue() > 200 && c.red() < 80 && c.green() > 90 && c.green() < 160;
        };
        int buttonBottom = -1;
        for (int y = area.top(); y < area.bottom() - 40; ++y)
            if (blue(area.center().x(), y))
                buttonBottom = y;
        if (buttonBottom < 0)
            return -1;
        int rows = 0;
        bool inRow = false;
        for (int y = buttonBottom + 2; y < area.bottom() - 40; ++y) {
            const int ground = qGray(shot.pixel(area.left() + 6, y));
            bool ink = false;
            for (int x = area.left() + 100; x < area.right() - 100 && !ink; ++x)
                ink = std::abs(qGray(shot.pixel(x, y)) - ground) >= 60;
            rows += ink && !inRow;
            inRow = ink;
        }
        return rows;
    };
    QImage shot;
    int rows = -1;
    // Drawn once "Load Sample Cards" is there under the button.
    waitUntil([&] {
        shot = desktop.screenshot();
        rows = textRowsBelowTheAddButton(shot);
        return rows >= 1;
    }, 10s);
    shot.copy(window->geometry).save(artefact("desktop_welcome_without_store_page.png"));
    EXPECT_EQ(rows, 1) << "more than \"Load Sample Cards\" under the button";
}

} // namespace
} // namespace quillpane::test
