// The tray icon on a real X11 tray. Runs only on the xcb platform with a tray host, which
// tests/app/tray_xvfb.sh provides (Xvfb + trayer); everywhere else it is skipped.

#include "app/StatusBarManager.h"
#include "fakes/FakeUpdateChecker.h"
#include "platform/AppNotificationCenter.h"
#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

namespace quillpane {
namespace {

class TrayUnderX11Test : public CardManagerFixture
{
protected:
    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
};

TEST_F(TrayUnderX11Test, TrayClickShowsTheMainWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !qEnvironmentVariableIsSet("QUILLPANE_TRAY_HOST"))
        GTEST_SKIP() << "needs the xcb platform and a tray host (run tests/app/tray_xvfb.sh)";

    // The tray host may still be claiming its selection when the test starts.
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::milliseconds(15000)))
        << "no system tray appeared on " << qgetenv("DISPLAY").toStdString();

    auto cards = makeManager();
    SettingsManager settings(
        SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
    FakeUpdateChecker updater;
    AppNotificationCenter notifications;
    StatusBarManager manager(StatusBarManager::Services { *cards, settings, updater, notifications });
    ASSERT_NE(manager.trayIcon(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return manager.trayIcon()->isVisible(); }, std::chrono::milliseconds(10000)));
    // The icon sits at the origin until the host has embedded it (trayer runs top right).
    ASSERT_TRUE(test::waitUntil([&] { return manager.trayIcon()->geometry().left() > 0; }, std::chrono::milliseconds(10000)))
        << "the tray host never embedded the icon";

    QWidget window;
    window.setObjectName(StatusBarManager::kMainWindowName);
    window.setWindowTitle(QStringLiteral("Quillpane"));
    window.resize(StatusBarManager::kWindowWidth, StatusBarManager::kMinimumWindowHeight);
    window.setStyleSheet(QStringLiteral("background: #3060c0;"));
    manager.setupWindow(&window);
    ASSERT_FALSE(window.isVisible());

    // What the tray host's left click delivers.
    emit manager.trayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(test::waitUntil(
        [&] { return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed(); }, std::chrono::milliseconds(10000)));
    EXPECT_TRUE(manager.isWindowVisible());
    // The window drops down under the icon.
    const QRect icon = manager.trayIcon()->geometry();
    EXPECT_TRUE(window.geometry().left() <= icon.center().x() &&
                icon.center().x() <= window.geometry().right())
        << "icon centre " << icon.center().x() << ", window " << window.geometry().left() << ".."
        << window.geometry().right();
    EXPECT_GT(window.geometry().top(), icon.bottom());

    // Let the window paint before the screen is captured.
    test::settle();
    QDir().mkpath(QStringLiteral(QUILLPANE_BINARY_DIR "/artifacts"));
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(QUILLPANE_BINARY_DIR "/artifacts/tray.png")));

    emit manager.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(test::waitUntil([&] { return !window.isVisible(); }, std::chrono::milliseconds(10000)));
    EXPECT_FALSE(manager.isWindowVisible());
}

} // namespace
} // namespace quillpane
