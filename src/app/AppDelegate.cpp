/*
 * Runs application start-up and shutdown around injected services and optional hooks. Start-up
 * hides stray top-level windows, then polls for the main window by object name until it is found
 * or the tries run out. The remaining services are queued as separate event-loop tasks, and every
 * hook is checked before it is called, so an empty one is skipped. Shutdown stops the push server
 * and plugin monitoring, and the notification check prints its result through printLine.
 */
#include "app/AppDelegate.h"
#include "model/ConsoleLog.h"

#include "app/PluginManager.h"
#include "cloud/RemotePushManager.h"
#include "engine/SettingsManager.h"
#include "platform/DockPolicy.h"
#include "platform/RunLater.h"
#include "push/LocalPushServer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace quillpane {

namespace {

void printLogLine(const std::string &line)
{
    // permissionStatusMessage returns an empty string for every status but denied, and those
    // statuses print nothing.
    if (!line.empty())
        printLine(line);
}

} // namespace

AppDelegate::AppDelegate(SettingsManager &settings, LocalPushServer &pushServer, PluginManager &plugins,
                         NotificationService &notifications, DockPolicy &dock, RemotePushManager &remotePush,
                         Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_pushServer(pushServer)
    , m_plugins(plugins)
    , m_notifications(notifications)
    , m_dock(dock)
    , m_remotePush(remotePush)
    , m_hooks(std::move(hooks))
{
}

void AppDelegate::runStartupSequence()
{
    if (m_settings.globalShortcutEnabled() && m_hooks.enableMainWindowShortcut)
        m_hooks.enableMainWindowShortcut();

    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The tray icon is a window too, but the tray host's to show: hidden, it stays an
        // empty slot that never paints nor takes its size.
        if (window->objectName() != QLatin1String("QSystemTrayIconSys"))
            window->hide();
    }

    // Look 0 is the immediate try; later looks come from the timer inside setupMainWindow.
    setupMainWindow(0);

    // Each task runs in its own event-loop turn, in this order.
    runLater(this, [this] {
        if (m_pushServer.serverEnabled())
            m_pushServer.start();
    });
    runLater(this, [this] {
        m_plugins.ensurePluginDirectory();
        m_plugins.startMonitoring();
    });
    // The notification service routes its own clicks; nothing to attach here.
    runLater(this, [this] { askNotificationPermission(); });
    // Registration only: the system answers through the manager (on Linux, always with an error).
    runLater(this, [this] {
        if (m_remotePush.isEnabled())
            m_remotePush.registerForRemoteNotifications();
    });
    runLater(this, [this] {
        // The realtime connection starts only when the enabled hook exists and returns true, the
        // user is logged in, and the connect hook exists.
        if (m_hooks.realtimeEnabled && m_hooks.realtimeEnabled() && m_settings.isLoggedIn() && m_hooks.connectRealtime)
            m_hooks.connectRealtime();
    });
    runLater(this, [this] {
        if (m_hooks.restorePanels)
            m_hooks.restorePanels();
    });
    runLater(this, [this] {
        if (m_settings.notchPanelEnabled() && m_hooks.startNotchPanel)
            m_hooks.startNotchPanel();
    });
}

void AppDelegate::setupMainWindow(int look)
{
    QWidget *found = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(kMainWindowIdentifier)) {
            found = window;
            break;
        }
    }
    // Whether the main window is found or the looks run out, the dock policy is set from
    // showInDock once.
    const auto setPolicy = [this] {
        m_dock.setActivationPolicy(m_settings.showInDock() ? ActivationPolicy::Regular
                                                           : ActivationPolicy::Accessory);
    };
    if (found) {
        // The window is set up only when no hasWindow hook reports one already; it is hidden
        // either way.
        if (!(m_hooks.hasWindow && m_hooks.hasWindow()) && m_hooks.setupWindow)
            m_hooks.setupWindow(found);
        found->hide();
        setPolicy();
        return;
    }
    // Looks count from 0, so the last try is look kMaxLooks - 1, after which polling stops;
    // earlier misses retry after kLookDelayMs.
    if (look >= kMaxLooks - 1) {
        setPolicy();
        return;
    }
    QTimer::singleShot(kLookDelayMs, this, [this, look] { setupMainWindow(look + 1); });
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (m_hooks.showOrToggleMainWindow)
        m_hooks.showOrToggleMainWindow();
}

void AppDelegate::applicationWillTerminate()
{
    m_pushServer.stop();
    m_plugins.stopMonitoring();
}

std::string AppDelegate::permissionGrantedMessage(bool granted, const NotificationService::Error &error)
{
    // An error takes precedence over `granted`, whose value is then not reported.
    if (error)
        return "Quillpane: Notification permission request failed: " + *error;
    return std::string("Quillpane: Notification permission granted: ") + (granted ? "true" : "false");
}

std::string AppDelegate::permissionStatusMessage(NotificationService::AuthorizationStatus status)
{
    if (status == NotificationService::AuthorizationStatus::denied)
        return "Quillpane: Notifications disabled \u2014 no notification server answers on the session bus";
    return {};
}

void AppDelegate::askNotificationPermission()
{
    m_notifications.authorizationStatus([this](NotificationService::AuthorizationStatus status) {
        // An undecided status leads to a request whose answer is printed. Any other status is
        // printed directly, which prints nothing for every status but denied.
        if (status == NotificationService::AuthorizationStatus::notDetermined) {
            m_notifications.requestAuthorization([](bool granted, NotificationService::Error error) {
                printLogLine(permissionGrantedMessage(granted, error));
            });
            return;
        }
        printLogLine(permissionStatusMessage(status));
    });
}

} // namespace quillpane
