// The tray icon and the main window on a real X server. Runs only on the xcb platform under
// tests/app/tray_xvfb.sh (Xvfb, trayer, xcompmgr, xdotool); everywhere else it is skipped.

#include "app/DropDownFrame.h"
#include "app/StatusBarManager.h"
#include "fakes/FakeUpdateChecker.h"
#include "platform/AppNotificationCenter.h"
#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace quillpane {
namespace {

using namespace std::chrono_literals;

// Runs an xdotool command and returns its output.
QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class TrayUnderX11Test : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !qEnvironmentVariableIsSet("QUILLPANE_TRAY_HOST"))
            GTEST_SKIP() << "needs the xcb platform (run tests/app/tray_xvfb.sh)";
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
        // A window like the program's: its content fills it edge to edge.
        window = std::make_unique<QWidget>();
        window->setObjectName(StatusBarManager::kMainWindowName);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *content = new QWidget;
        content->setStyleSheet(QStringLiteral("background: #3060c0;"));
        layout->addWidget(content);
        window->resize(StatusBarManager::kWindowWidth, StatusBarManager::kMinimumWindowHeight);
    }

    std::unique_ptr<StatusBarManager> makeStatusBar()
    {
        return std::make_unique<StatusBarManager>(StatusBarManager::Services {
            *cards, *settings, updater, notifications, &QSystemTrayIcon::isSystemTrayAvailable, {}, [this] { ++quits; } });
    }

    bool hasFocus() const
    {
        return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    FakeUpdateChecker updater;
    AppNotificationCenter notifications;
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<QWidget> window;
    int quits = 0;
};

TEST_F(TrayUnderX11Test, WithHostTheIconFillsTheHostAndTheDropDownTakesFocusAndHidesOnEscOrAClickElsewhere)
{
    if (qgetenv("QUILLPANE_TRAY_HOST") != "trayer")
        GTEST_SKIP() << "needs a tray host that runs before the program";
    const test::ScopedCursorPosition pointer; // the real pointer, moved by xdotool
    // The tray host may still be claiming its selection when the test starts.
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000ms))
        << "no system tray appeared on " << qgetenv("DISPLAY").toStdString();

    auto manager = makeStatusBar();
    manager->followTrayHost();
    ASSERT_TRUE(test::waitUntil([&] { return manager->trayIcon()->geometry().left() > 0; }, 10000ms))
        << "the tray host never embedded the icon";
    // The host (trayer, 32 high) gives its full icon size: a square, not Qt's 22 wide.
    const int hostSize = qEnvironmentVariableIntValue("QUILLPANE_TRAY_HOST_SIZE");
    EXPECT_TRUE(test::waitUntil([&] {
        const QRect icon = manager->trayIcon()->geometry();
        return icon.width() == icon.height() && icon.height() >= hostSize - 4;
    }, 5000ms)) << manager->trayIcon()->geometry().width() << "x" << manager->trayIcon()->geometry().height();
    EXPECT_FALSE(manager->isWindowOnly());

    settings->setHideOnClickOutside(true);
    manager->setupWindow(window.get());
    const bool composited = qEnvironmentVariableIsSet("QUILLPANE_COMPOSITOR");
    ASSERT_TRUE(test::waitUntil([&] { return DropDownFrame::compositingActive() == composited; }, 5000ms));

    // What the tray host's left click delivers.
    emit manager->trayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }, 10000ms));
    ASSERT_TRUE(test::waitUntil([&] { return hasFocus(); }, 5000ms)) << "the window took no keyboard focus";
    EXPECT_EQ(xdotool({ "getwindowfocus" }).toULongLong(), window->winId());
    // The icon's geometry is read back from the X server: a busy host may answer a moment late.
    QRect icon;
    EXPECT_TRUE(test::waitUntil([&] {
        icon = manager->trayIcon()->geometry();
        return window->geometry().left() <= icon.center().x() && icon.center().x() <= window->geometry().right();
    }, 2000ms)) << "icon " << icon.x() << "," << icon.y() << " window " << window->geometry().x() << ","
                << window->geometry().y();
    EXPECT_GT(window->geometry().top(), icon.bottom());

    // The window's top-left corner: cut round (the desktop shows) only with a compositor. The
    // screen is read until it shows that or the time is up: the window is painted, and the
    // compositor catches up, a moment after the window is exposed.
    const QRect frame = window->geometry();
    const int inset = composited ? DropDownFrame::kShadowMargin : 0;
    QPixmap shot;
    QColor corner, inside;
    test::waitUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0);
        corner = shot.toImage().pixelColor(frame.left() + inset + 1, frame.top() + inset + 1);
        inside = shot.toImage().pixelColor(frame.center());
        return !shot.isNull() && inside == QColor(0x30, 0x60, 0xc0) && (corner != inside) == composited;
    }, 10000ms);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(test::artefact(composited ? "drop_down_composited.png" : "drop_down_square.png")));
    EXPECT_EQ(corner != inside, composited) << corner.name().toStdString() << " inside "
                                            << inside.name().toStdString();
    // Square, the frame is opaque to its edge: no black seam where an alpha channel shows.
    if (!composited) {
        EXPECT_EQ(shot.toImage().pixelColor(frame.left(), frame.center().y()),
                  shot.toImage().pixelColor(frame.left() + 1, frame.center().y()));
    }

    // Esc hides it.
    xdotool({ "key", "--clearmodifiers", "Escape" });
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }, 5000ms)) << "Esc did not hide the window";

    // A click elsewhere: the pointer goes down outside, and the focus moves to the window
    // there (what the window manager does; trayer's panel stands in for another program).
    emit manager->trayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible() && hasFocus(); }, 10000ms));
    const QString other = xdotool({ "search", "--onlyvisible", "--limit", "1", "--class", "trayer" });
    ASSERT_FALSE(other.isEmpty());
    xdotool({ "mousemove", "40", "700", "click", "1" });
    xdotool({ "windowfocus", other });
    EXPECT_TRUE(test::waitUntil([&] { return !window->isVisible(); }, 5000ms)) << "a click elsewhere left it open";
    EXPECT_FALSE(manager->isWindowVisible());
}

TEST_F(TrayUnderX11Test, WithoutHostTheWindowIsOrdinaryAndFollowsATrayThatComesAndGoes)
{
    if (qgetenv("QUILLPANE_TRAY_HOST") != "none")
        GTEST_SKIP() << "needs an X server without a tray host";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    auto manager = makeStatusBar();
    manager->setupWindow(window.get());
    manager->followTrayHost();
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }, 10000ms));
    EXPECT_TRUE(manager->isWindowOnly());
    EXPECT_FALSE(manager->trayIcon()->isVisible());
    test::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(test::artefact("window_only_no_tray_host.png")));

    // A tray host starts: the window goes back to being the drop-down under its icon.
    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), { "--edge", "top", "--align", "right", "--widthtype", "request",
                                             "--height", "32" });
    ASSERT_TRUE(trayer.waitForStarted());
    EXPECT_TRUE(test::waitUntil([&] { return !manager->isWindowOnly() && !window->isVisible(); }, 15000ms));
    EXPECT_TRUE(test::waitUntil([&] { return manager->trayIcon()->geometry().left() > 0; }, 10000ms));

    // It goes: the ordinary window is back.
    trayer.terminate();
    trayer.waitForFinished(5000);
    EXPECT_TRUE(test::waitUntil([&] { return manager->isWindowOnly() && window->isVisible(); }, 15000ms));
    window->close();
    EXPECT_TRUE(test::waitUntil([&] { return quits == 1; }));
}

} // namespace
} // namespace quillpane
