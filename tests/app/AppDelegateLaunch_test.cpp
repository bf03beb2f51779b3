/*
 * Drives AppDelegate::runStartupSequence over three settings combinations, each built from fakes
 * in a fresh temporary home. It then checks what was started: the push server, the global
 * shortcut, remote push registration, the realtime connection, the dock policy, the plugin folder
 * and the notification authorization request. Hooks record what the delegate does with the window
 * and the realtime connection. Afterwards applicationWillTerminate must stop the push server.
 */
#include "app/AppDelegate.h"
#include "cloud/RemotePushManager.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeNotificationService.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakePushTarget.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "app/PluginManager.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "platform/linux/UnavailableRemotePushRegistrar.h"
#include "push/LocalPushServer.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quillpane;

// The launch sequence with fakes: what runs depends on the settings, and the window is handed
// over at the first look that finds it.
TEST(AppDelegateLaunch, SettingsDecideWhatStarts)
{
    struct Case
    {
        bool serverEnabled;
        bool showInDock;
        bool shortcutEnabled;
        NotificationService::AuthorizationStatus status;
        bool remotePushEnabled;
        // The realtime channel connects when its switch is on and the user is signed in.
        bool realtimeEnabled;
        bool signedIn;
    } cases[] = {
        { false, false, false, NotificationService::AuthorizationStatus::authorized, false, true, true },
        { true, true, true, NotificationService::AuthorizationStatus::notDetermined, true, true, false },
        { true, false, false, NotificationService::AuthorizationStatus::denied, false, false, true },
    };
    // Each flag is on in some row and off in another. The trace shows only serverEnabled, which
    // tells row 1 apart but not rows 2 and 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serverEnabled);
        TempHome home;
        FakeUserDefaults defaults;
        defaults.setBool(settingskeys::kShowInDock, c.showInDock);
        defaults.setBool(settingskeys::kGlobalShortcutEnabled, c.shortcutEnabled);
        defaults.setBool("localPushServerEnabled", c.serverEnabled);
        // The HTTP port comes from test::freePort, and the Unix socket and file watcher settings
        // are set false.
        defaults.setInteger("localPushHttpPort", test::freePort());
        defaults.setBool("localPushUnixSocketEnabled", false);
        defaults.setBool("localPushFileWatcherEnabled", false);
        defaults.setBool(settingskeys::kRemotePushEnabled, c.remotePushEnabled);
        FakeSecretStore secrets;
        FakeLoginItem loginItem;
        FakeGlobalShortcuts shortcuts;
        FakeDockPolicy settingsDock;
        FakeNotchPanel notch;
        FakeSessionValidator validator;
        SettingsManager settings({ defaults, secrets, loginItem, shortcuts, settingsDock, notch, validator });
        // Signing in stores an API token. Realtime should connect only when this and
        // realtimeEnabled both hold, which is true in row 1 alone.
        if (c.signedIn)
            settings.saveAPIToken(std::string("account"));
        FakePushTarget cards;
        ClaudeCodeSessionStore claudeSessions;
        GeminiSessionStore geminiSessions;
        FakeClock clock;
        LocalPushServer pushServer({ defaults, cards, nullptr, claudeSessions, geminiSessions, clock });
        PluginManager plugins(home.path() + "/Plugins");
        FakeNotificationService notifications;
        notifications.status = c.status;
        FakeDockPolicy dock;

        QWidget window;
        // The window carries the main window identifier, and `adopted` stays null until the
        // delegate passes a window to setupWindow.
        window.setObjectName(AppDelegate::kMainWindowIdentifier);
        QWidget *adopted = nullptr;
        int shortcutEnables = 0;
        AppDelegate::Hooks hooks;
        hooks.hasWindow = [&] {
            return adopted != nullptr;
        };
        hooks.setupWindow = [&](QWidget *w) {
            adopted = w;
        };
        hooks.enableMainWindowShortcut = [&] {
            ++shortcutEnables;
        };
        int realtimeConnects = 0;
        hooks.realtimeEnabled = [&] {
            return c.realtimeEnabled;
        };
        hooks.connectRealtime = [&] {
            ++realtimeConnects;
        };
        UnavailableRemotePushRegistrar registrar;
        RemotePushManager remotePush(defaults, secrets, cards, registrar);
        AppDelegate delegate(settings, pushServer, plugins, notifications, dock, remotePush, hooks);

        // Stdout is captured from here so that the remote push refusal printed during startup can
        // be searched for.
        testing::internal::CaptureStdout();
        delegate.runStartupSequence();
        EXPECT_EQ(shortcutEnables, c.shortcutEnabled ? 1 : 0);
        // The status query may come after runStartupSequence returns, so the test waits for the
        // first one and then settles events before checking results.
        EXPECT_TRUE(test::waitUntil([&] { return notifications.statusQueries > 0; }));
        test::settle();
        // There is no remote-notification service here: an enabled registration is refused.
        const bool refused = testing::internal::GetCapturedStdout().find(
                                 "RemotePush: Failed to register: Remote notifications are not available on this "
                                 "system\n") != std::string::npos;
        EXPECT_EQ(refused, c.remotePushEnabled);
        EXPECT_EQ(realtimeConnects, c.realtimeEnabled && c.signedIn ? 1 : 0);

        EXPECT_EQ(adopted, &window);
        // Startup adopts the window without showing it.
        EXPECT_FALSE(window.isVisible());
        ASSERT_FALSE(dock.calls.empty());
        // Only the last dock call counts: showInDock selects Regular, and otherwise Accessory is
        // used.
        EXPECT_EQ(dock.calls.back(), c.showInDock ? ActivationPolicy::Regular : ActivationPolicy::Accessory);
        EXPECT_EQ(pushServer.isRunning(), c.serverEnabled);
        EXPECT_TRUE(QDir(home.path() + "/Plugins").exists());
        // Authorization is requested only while the status is notDetermined, which is row 2 alone.
        EXPECT_EQ(notifications.authorizationRequests,
                  c.status == NotificationService::AuthorizationStatus::notDetermined ? 1 : 0);

        delegate.applicationWillTerminate();
        // The server must be stopped after termination in every row, including row 1, where it
        // never started.
        EXPECT_FALSE(pushServer.isRunning());
    }
}
