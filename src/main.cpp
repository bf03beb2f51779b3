// The program: one copy per data folder, the card engine, the push server, the tray icon and
// the windows, started and stopped in a fixed order.
#include "app/AppDelegate.h"
#include "app/QuillpaneApp.h"
#include "app/SingleInstance.h"
#include "app/StatusBarManager.h"
#include "ui/style/SymbolCatalog.h"
#include "platform/linux/TaskbarDockPolicy.h"
#include "ui/style/ThemeManager.h"
#include "platform/linux/X11HotKeyBackend.h"
#include "cloud/OfflineSessionValidator.h"
#include "engine/CardManager.h"
#include "engine/CardManagerPushTarget.h"
#include "engine/SettingsManager.h"
#include "platform/AppPaths.h"
#include "platform/linux/FreedesktopNotificationService.h"
#include "platform/GlobalShortcuts.h"
#include "app/KeyboardShortcutManager.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/NullNotchPanelControl.h"
#include "app/PluginManager.h"
#include "platform/linux/SharedPlatform.h"
#include "platform/linux/UnixSignalWatcher.h"
#include "app/UpdaterManager.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"
#include "platform/linux/DialogFilePicker.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace quillpane;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quillpane");
    QCoreApplication::setApplicationVersion(QUILLPANE_VERSION);
    // Closing the main or the settings window never quits; only an explicit quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList args = QCoreApplication::arguments();
    QString request = QString::fromLatin1(SingleInstance::kShowMainWindow);
    if (args.contains("--toggle-main-window"))
        request = QString::fromLatin1(SingleInstance::kToggleMainWindow);
    else if (args.contains("--toggle-floating-panels"))
        request = QString::fromLatin1(SingleInstance::kToggleFloatingPanels);

    // The guard comes before anything else exists, so a second copy touches no state.
    const QString dataFolder = AppPaths::applicationSupport();
    AppPaths::ensureDir(dataFolder);
    SingleInstance instance(AppPaths::runtimeDir(), dataFolder);
    if (!instance.acquire()) {
        if (instance.sendToRunning(request))
            return 0;
        std::fprintf(stderr, "Quillpane: another copy holds %s but does not answer\n",
                     qPrintable(instance.lockFilePath()));
        return 1;
    }

    // The settings act on these at every assignment, starting with the stored values.
    std::unique_ptr<X11HotKeyBackend> hotKeys;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        hotKeys = std::make_unique<X11HotKeyBackend>();
    KeyboardShortcuts globalShortcuts(sharedPlatform::standardDefaults(), hotKeys.get());
    TaskbarDockPolicy dockPolicy;
    XdgAutostartLoginItem loginItem(QCoreApplication::applicationFilePath());
    NullNotchPanelControl notchPanel;
    OfflineSessionValidator sessionValidator;
    SettingsManager settings({ sharedPlatform::standardDefaults(), sharedPlatform::secretStore(), loginItem,
                               globalShortcuts, dockPolicy, notchPanel, sessionValidator });
    SettingsManager::setShared(&settings);
    // File cards re-select their file through the desktop's file dialog.
    DialogFilePicker::install();
    CardManager &cards = CardManager::shared();
    QuillpaneApp quillpaneApp(cards, settings, UpdaterManager::shared(), {});
    ThemeManager theme(sharedPlatform::standardDefaults());
    theme.followDesktopPortal(QDBusConnection::sessionBus());
    theme.applyTo(quillpaneApp.mainWindow());
    theme.applyTo(quillpaneApp.settingsWindow());

    StatusBarManager statusBar(cards, settings);
    StatusBarManager::setShared(&statusBar);
    const std::function<void()> showOrToggle = [&] {
        statusBar.showOrToggleMainWindow();
    };
    const std::function<void()> showMain = [&] {
        statusBar.showMainWindow();
    };
    quillpaneApp.setHooks({ [&] { return statusBar.isWindowVisible(); }, showOrToggle, {} });

    // Floating desktop panels do not exist on this platform yet: nothing is open to close.
    const KeyboardShortcutManager::Actions shortcutActions { showOrToggle, [] { return false; }, [] {},
                                                             [] {
                                                             } };
    KeyboardShortcutManager shortcutManager(globalShortcuts, sharedPlatform::standardDefaults(),
                                            shortcutActions);

    // Pushed notifications with an "icon" carry a PNG of that symbol from our own catalogue.
    FreedesktopNotificationService::shared().setSymbolImageWriter(
        [](const QString &symbol) -> std::optional<QString> {
            const std::string name = symbol.toStdString();
            if (!SymbolCatalog::contains(name))
                return std::nullopt;
            const QImage image =
                SymbolCatalog::image(name, 64, QApplication::palette().color(QPalette::WindowText));
            if (image.isNull())
                return std::nullopt;
            const QString path =
                QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
            if (!image.save(path, "PNG")) {
                std::printf("NotificationService: Failed to create attachment - cannot write %s\n",
                            qPrintable(path));
                std::fflush(stdout);
                return std::nullopt;
            }
            return path;
        });

    CardManagerPushTarget pushTarget(cards);
    LocalPushServer pushServer(sharedPlatform::standardDefaults(), pushTarget,
                               &FreedesktopNotificationService::shared());
    LocalPushServer::setShared(&pushServer);
    MCPHandler mcpHandler(cards, &FreedesktopNotificationService::shared());
    pushServer.setMCPHandler(&mcpHandler);

    dockPolicy.setWindow(quillpaneApp.mainWindow());
    AppDelegate::Hooks delegateHooks;
    delegateHooks.hasWindow = [&] {
        return statusBar.window() != nullptr;
    };
    delegateHooks.setupWindow = [&](QWidget *window) {
        statusBar.setupWindow(window);
    };
    delegateHooks.showOrToggleMainWindow = showOrToggle;
    delegateHooks.enableMainWindowShortcut = [&] {
        globalShortcuts.setEnabled(shortcuts::kToggleMainWindow, true);
    };
    AppDelegate delegate(settings, pushServer, PluginManager::shared(),
                         FreedesktopNotificationService::shared(), dockPolicy, delegateHooks);

    // Requests from later copies. A plain second launch shows the window rather than toggling
    // it, so starting the program again never hides what the user asked to see.
    QObject::connect(&instance, &SingleInstance::requestReceived, &app, [&](const QString &received) {
        if (received == QLatin1String(SingleInstance::kToggleMainWindow))
            delegate.applicationShouldHandleReopen();
        else if (received == QLatin1String(SingleInstance::kToggleFloatingPanels))
            KeyboardShortcutManager::toggleFloatingPanels(shortcutActions);
        else
            showMain();
    });

    UnixSignalWatcher signalWatcher({ SIGTERM, SIGINT, SIGHUP });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app,
                     [](int) { QCoreApplication::quit(); });
    // Every way out (signal, tray "Quit") runs the same order; the state cache is written
    // before the process ends instead of being lost with a pending save.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&] {
        delegate.applicationWillTerminate();
        cards.prepareForQuit();
    });

    QMetaObject::invokeMethod(
        &app, [&] { delegate.runStartupSequence(); }, Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    StatusBarManager::setShared(nullptr);
    LocalPushServer::setShared(nullptr);
    SettingsManager::setShared(nullptr);
    return code;
}
