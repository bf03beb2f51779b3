#pragma once
// The order in which the program starts and stops: shared objects, the main-window shortcut,
// hiding windows and handing the main window to the tray controller, then the launch tasks
// one after another on the event loop; at quit the push server and the plug-in watch stop.
// The single-instance guard runs earlier, in main(), before any of these objects exist.
#include "platform/NotificationService.h"

#include <QObject>

#include <functional>
#include <string>

class QWidget;

namespace quillpane {

class DockPolicy;
class LocalPushServer;
class PluginManager;
class RemotePushManager;
class SettingsManager;

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kMainWindowIdentifier = "main-window";
    static constexpr int kMaxLooks = 26;
    static constexpr int kLookDelayMs = 100;

    // What the tray controller does for the delegate; any hook may be empty.
    struct Hooks
    {
        std::function<bool()> hasWindow; // the controller has adopted a window already
        std::function<void(QWidget *)> setupWindow;
        std::function<void()> showOrToggleMainWindow;
        std::function<void()> enableMainWindowShortcut;
        // The cloud realtime channel: whether its switch is on, and its connect.
        std::function<bool()> realtimeEnabled;
        std::function<void()> connectRealtime;
        // The desktop panels' restore and the notch panel's start, the last two launch tasks.
        std::function<void()> restorePanels;
        std::function<void()> startNotchPanel;
    };

    AppDelegate(SettingsManager &settings, LocalPushServer &pushServer, PluginManager &plugins,
                NotificationService &notifications, DockPolicy &dock, RemotePushManager &remotePush, Hooks hooks,
                QObject *parent = nullptr);

    void runStartupSequence();
    void setupMainWindow(int look);
    // Reopening (a second launch, the desktop's launcher): toggles like a tray click.
    void applicationShouldHandleReopen();
    // Stops the push server (which removes its socket) and ends the plug-in watch, directly.
    void applicationWillTerminate();

    // The line printed for the notification permission, empty when nothing is printed.
    static std::string permissionGrantedMessage(bool granted, const NotificationService::Error &error);
    static std::string permissionStatusMessage(NotificationService::AuthorizationStatus status);

private:
    void askNotificationPermission();

    SettingsManager &m_settings;
    LocalPushServer &m_pushServer;
    PluginManager &m_plugins;
    NotificationService &m_notifications;
    DockPolicy &m_dock;
    RemotePushManager &m_remotePush;
    Hooks m_hooks;
};

} // namespace quillpane
