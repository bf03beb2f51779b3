// A newcomer's first hour with the built program on a desktop of its own (openbox, a tray
// host, with and without a compositor): the drop-down opened and closed, a card's editor
// cancelled, the window hidden and shown again, the theme switched from Light to Dark while the
// program runs, Settings, the desktop panel and the notch. Every row of every card is drawn
// after each of these with the pointer away from the window, and the program prints nothing
// after its start line. Skipped where the X tools are not installed.

#include "support/Artefacts.h"
#include "support/PrivateDesktop.h"
#include "support/PrivateSessionBus.h"

#include "model/Json.h"
#include "model/records/CardConfig.h"
#include "ui/surfaces/PanelState.h"

#include <QSaveFile>

#include <gtest/gtest.h>

#include <map>

namespace quillpane::test {
namespace {

const QStringList kTools = { "Xvfb", "trayer", "openbox", "xcompmgr", "xdotool", "xwininfo", "xprop", "import",
                             "dbus-daemon" };

// The drop-down's shadow margin under a compositor.
constexpr int kShadowMargin = 12;
// Where the pointer rests while the screen is read: clear of every window of the program.
constexpr QPoint kAway { 100, 700 };
// Inside the drop-down's content: the column the names and row titles start in, and where
// the tiles begin below the list's header and end above the footer.
constexpr int kTextLeft = 30;
constexpr int kTextRight = 200;
constexpr int kListTop = 64;
constexpr int kFooterHeight = 34;
// The editor's Cancel button, from its window's bottom left corner.
constexpr QPoint kCancelFromBottomLeft { 59, -26 };
// The Dark choice of the theme control, from the settings window's top left corner.
constexpr QPoint kDarkFromTopLeft { 552, 203 };

int luminance(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// The lines of text down the left of the card list, top to bottom (their middle rows): per tile
// its name, then one per row of its items. A row whose text is not drawn is not counted.
std::vector<int> textLines(const QImage &content)
{
    std::vector<int> lines;
    int top = -1;
    for (int y = kListTop; y < content.height() - kFooterHeight; ++y) {
        // Against the tile's own ground, just inside its left edge.
        const int ground = luminance(content.pixel(24, y));
        bool ink = false;
        for (int x = kTextLeft; x < kTextRight && !ink; ++x)
            ink = std::abs(luminance(content.pixel(x, y)) - ground) >= 100;
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0) {
            if (y - top >= 5) // taller than a stray line of a border
                lines.push_back((top + y) / 2);
            top = -1;
        }
    }
    return lines;
}

// Two cards of two rows each: a script card whose first row counts its runs, and a push card.
constexpr std::size_t kTextLineCount = 6;

class ProgramFirstHourTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (const std::string reason = PrivateDesktop::unavailable(kTools); !reason.empty())
            GTEST_SKIP() << reason;
    }

    bool composited() const { return GetParam(); }
    QString shot(const char *stage) const
    {
        return artefact(QStringLiteral("first_hour_%1_%2.png").arg(composited() ? "xcompmgr" : "plain", stage));
    }
    QRect content(const XWindow &window) const
    {
        return composited() ? window.geometry.adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin)
                            : window.geometry;
    }

    // Once every row of both cards is drawn (and `also` holds for the frame): the frame.
    QImage everyRowDrawn(PrivateDesktop &desktop, const XWindow &window, const char *stage,
                         const std::function<bool(const QImage &)> &also = {})
    {
        QImage frame;
        std::vector<int> lines;
        const bool drawn = waitUntil([&] {
            frame = desktop.screenshot().copy(content(window));
            lines = textLines(frame);
            return lines.size() == kTextLineCount && (!also || also(frame));
        }, 20s);
        frame.save(shot(stage));
        EXPECT_TRUE(drawn) << stage << ": " << lines.size() << " lines of text in the card list, not "
                           << kTextLineCount << " (see " << shot(stage).toStdString() << ")";
        return frame;
    }
};

TEST_P(ProgramFirstHourTest, EveryRowIsDrawnWithoutThePointerAndNothingIsPrintedAfterTheStartLine)
{
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    ASSERT_TRUE(desktop.startWindowManager()) << desktop.describe();
    if (composited()) {
        ASSERT_TRUE(desktop.startCompositor()) << desktop.describe();
    }
    ASSERT_TRUE(desktop.startTrayHost(24)) << desktop.describe();
    // A desktop with a notification server: the program has nothing to warn about.
    const std::map<QString, QString> notificationServer { { QStringLiteral("org.freedesktop.Notifications"),
                                                            QStringLiteral("/bin/false") } };
    PrivateSessionBus bus(notificationServer);
    ASSERT_TRUE(bus.isRunning());

    // The script prints its run count as its first row's value: each run redraws the tile.
    QTemporaryDir scripts;
    const QString script = scripts.filePath("jobs.sh");
    const QString runs = scripts.filePath("runs");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nn=$(($(cat '%1' 2>/dev/null || echo 0) + 1))\necho $n > '%1'\n"
                                  "printf '{\"columns\":1,\"items\":[{\"title\":\"Alpha\",\"value\":\"%s\"},"
                                  "{\"title\":\"Beta\",\"value\":\"two\"}]}\\n' $n\n")
                       .arg(runs)
                       .toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const auto runCount = [&] {
        QFile file(runs);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    };
    CardConfig jobs;
    jobs.id = Uuid::random();
    jobs.name = "Jobs";
    jobs.source = CardSource::pull(PullMode::script);
    jobs.scriptPath = script.toStdString();
    jobs.scriptRefreshInterval = 3600;
    CardConfig build;
    build.id = Uuid::random();
    build.name = "Build";
    build.source = CardSource::push("build");
    Json defaults = Json::object();
    defaults["appearanceMode"] = "Light";
    defaults["defaultCardsV2Installed"] = true;
    defaults["localPushServerEnabled"] = true;
    defaults["localPushHttpPort"] = freePort();
    defaults["notchPanelEnabled"] = true;
    defaults["cardConfigs"] = toJson(std::vector<CardConfig> { jobs, build });
    defaults[kPanelStatesKey] = panelStatesJson({ PanelState { build.id, 200, 600, "small", {}, {}, "col2" } });
    ProgramOnDesktop program(desktop, QByteArray::fromStdString(json::dump(defaults)));
    program.setEnvironmentValue("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(waitUntil([&] { return program.output().contains('\n'); }, 30s)) << "no start line";
    const QString startLine = program.output().section('\n', 0, 0);
    EXPECT_TRUE(startLine.startsWith("Quillpane is running")) << startLine.toStdString();

    // The push card's rows come through the drop folder.
    const auto push = [&](const char *gamma) {
        QSaveFile file(program.home() + "/.local/share/Quillpane/push/build.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"columns":1,"items":[{"type":"text","title":"Gamma","value":"%1"},)"
                                  R"({"type":"text","title":"Delta","value":"four"}]})")
                       .arg(gamma)
                       .toUtf8());
        ASSERT_TRUE(file.commit());
    };
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(program.home() + "/.local/share/Quillpane/push"); }));
    push("three");

    // The icon where the host has settled it: the same place twice in a row.
    std::optional<XWindow> icon, previous;
    waitUntil([&] {
        previous = icon;
        icon = desktop.waitForWindow(&ProgramOnDesktop::isTrayIcon, 5s);
        return !icon || (previous && previous->geometry == icon->geometry);
    }, 15s);
    ASSERT_TRUE(icon) << "the tray host never showed the icon" << desktop.describe();
    // The panel the settings keep and the notch are shown at start.
    EXPECT_TRUE(desktop.waitForWindow([](const XWindow &w) { return w.name == "Build" && w.viewable; }))
        << desktop.describe();
    const std::optional<XWindow> notch =
        desktop.waitForWindow([](const XWindow &w) { return w.name == "Quillpane notch" && w.viewable; });
    ASSERT_TRUE(notch) << desktop.describe();

    const auto isDropDown = ProgramOnDesktop::shownWindow({ 440, 390 });
    const auto openDropDown = [&] {
        std::optional<XWindow> window;
        for (int attempt = 0; attempt < 3 && !window; ++attempt) {
            desktop.click(icon->geometry.center());
            window = desktop.waitForWindow(isDropDown, 10s);
        }
        desktop.moveTo(kAway);
        return window;
    };
    // Opened and closed a few times, as one does at first.
    for (int i = 0; i < 3; ++i) {
        const std::optional<XWindow> window = openDropDown();
        ASSERT_TRUE(window) << "the drop-down did not open" << desktop.describe();
        desktop.keys(window->id, { "Escape" });
        ASSERT_TRUE(desktop.waitUntilGone(window->id));
    }
    std::optional<XWindow> window = openDropDown();
    ASSERT_TRUE(window) << desktop.describe();
    const QRect area = content(*window);
    const QImage first = everyRowDrawn(desktop, *window, "opened");
    const std::vector<int> lines = textLines(first);
    ASSERT_EQ(lines.size(), kTextLineCount);

    // The script card's editor, opened from the menu of its second row under the pointer and
    // cancelled; then a run of its script redraws the tile, the pointer away from the window.
    const QPoint beta = area.topLeft() + QPoint(120, lines[2]);
    desktop.moveTo(beta - QPoint(4, 0));
    desktop.moveTo(beta);
    const auto isMenu = [&](const XWindow &w) {
        return ProgramOnDesktop::isProgramWindow(w) && w.viewable && w.id != window->id && w.geometry.height() > 40 &&
            w.geometry.width() < 400 && w.name != "Build" && !w.name.startsWith("Quillpane notch");
    };
    std::optional<XWindow> menu;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        desktop.click(beta, 3);
        menu = desktop.waitForWindow(isMenu, 3s);
    }
    ASSERT_TRUE(menu) << "no card menu" << desktop.describe();
    // Refresh, Edit...
    desktop.run("xdotool", { "key", "Down", "Down", "Return" });
    const std::optional<XWindow> editor =
        desktop.waitForWindow([](const XWindow &w) { return w.name == "Edit Card" && w.viewable; }, 10s);
    ASSERT_TRUE(editor) << "Edit... opened no editor" << desktop.describe();
    desktop.click(editor->geometry.bottomLeft() + kCancelFromBottomLeft);
    ASSERT_TRUE(desktop.waitUntilGone(editor->id)) << "Cancel left the editor open";
    desktop.moveTo(kAway);
    const int runsBefore = runCount();
    const QImage beforeRun = desktop.screenshot().copy(area);
    desktop.keys(window->id, { "ctrl+r" }); // Refresh All
    ASSERT_TRUE(waitUntil([&] { return runCount() > runsBefore; })) << "the script did not run again";
    // Read once the new count shows in the first row's value and the tile has settled away
    // from the pointer: its hover toolbar is gone from its header.
    const QRect alphaValue(area.width() / 2, lines[1] - 10, area.width() / 2 - 20, 20);
    const QRect toolbar(area.width() - 160, lines[0] - 8, 120, 16);
    everyRowDrawn(desktop, *window, "edit_cancelled", [&](const QImage &frame) {
        const QImage header = frame.copy(toolbar);
        const int ground = luminance(header.pixel(0, 0));
        for (int y = 0; y < header.height(); ++y)
            for (int x = 0; x < header.width(); ++x)
                if (std::abs(luminance(header.pixel(x, y)) - ground) >= 40)
                    return false;
        return frame.copy(alphaValue) != beforeRun.copy(alphaValue);
    });

    // Hidden, a push arrives, shown again from the command line.
    desktop.keys(window->id, { "Escape" });
    ASSERT_TRUE(desktop.waitUntilGone(window->id));
    push("five");
    EXPECT_EQ(program.launchAgain({ "--toggle-main-window" }), 0);
    window = desktop.waitForWindow(isDropDown, 10s);
    ASSERT_TRUE(window) << desktop.describe();
    everyRowDrawn(desktop, *window, "shown_again");

    // Light to Dark in Settings while the program runs.
    desktop.keys(window->id, { "ctrl+comma" });
    const std::optional<XWindow> settings =
        desktop.waitForWindow([](const XWindow &w) { return w.name == "Quillpane Settings" && w.viewable; }, 10s);
    ASSERT_TRUE(settings) << "Ctrl+, opened no settings" << desktop.describe();
    desktop.click(settings->geometry.topLeft() + kDarkFromTopLeft);
    const QString defaultsFile = program.home() + "/.config/quillpane/defaults.json";
    EXPECT_TRUE(waitUntil([&] {
        QFile file(defaultsFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(R"("appearanceMode": "Dark")");
    }, 10s)) << "the theme did not switch to Dark";
    desktop.moveTo(kAway);
    desktop.keys(settings->id, { "Escape" });
    ASSERT_TRUE(desktop.waitUntilGone(settings->id));
    if (!desktop.waitForWindow([&](const XWindow &w) { return w.id == window->id && w.viewable; }, 2s)) {
        EXPECT_EQ(program.launchAgain({ "--toggle-main-window" }), 0);
        window = desktop.waitForWindow(isDropDown, 10s);
        ASSERT_TRUE(window) << desktop.describe();
    }
    everyRowDrawn(desktop, *window, "dark", [&](const QImage &frame) {
        return luminance(frame.pixel(24, textLines(frame).front())) < 80; // the tiles are dark
    });
    desktop.keys(window->id, { "Escape" });
    ASSERT_TRUE(desktop.waitUntilGone(window->id));

    // The notch opens under the pointer and closes once it leaves; the panels go and come back.
    desktop.moveTo(notch->geometry.center());
    const std::optional<XWindow> opened = desktop.waitForWindow(
        [](const XWindow &w) { return w.name == "Quillpane notch panel" && w.viewable; }, 10s);
    EXPECT_TRUE(opened) << "the notch did not open" << desktop.describe();
    desktop.moveTo(kAway);
    if (opened) {
        EXPECT_TRUE(desktop.waitUntilGone(opened->id, 10s)) << "the notch stayed open";
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(program.launchAgain({ "--toggle-floating-panels" }), 0);
    EXPECT_TRUE(desktop.waitForWindow([](const XWindow &w) { return w.name == "Build" && w.viewable; }))
        << desktop.describe();

    program.stop();
    const QString afterStart = program.output().section('\n', 1);
    EXPECT_TRUE(afterStart.trimmed().isEmpty()) << "printed after the start line:\n" << afterStart.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramFirstHourTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("xcompmgr") : std::string("plain");
                         });

} // namespace
} // namespace quillpane::test
