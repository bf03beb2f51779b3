// The headless program: the card engine and the local push server, until the tray shell exists.
#include "engine/CardManager.h"
#include "engine/CardManagerPushTarget.h"
#include "engine/SettingsManager.h"
#include "platform/FreedesktopNotificationService.h"
#include "platform/SharedPlatform.h"
#include "platform/UnixSignalWatcher.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"

#include <QCoreApplication>

#include <csignal>

using namespace quillpane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quillpane");
    QCoreApplication::setApplicationVersion(QUILLPANE_VERSION);

    SettingsManager &settings = SettingsManager::shared();
    (void)settings;
    CardManager &cards = CardManager::shared();
    CardManagerPushTarget pushTarget(cards);
    LocalPushServer pushServer(sharedPlatform::standardDefaults(), pushTarget,
                               &FreedesktopNotificationService::shared());
    LocalPushServer::setShared(&pushServer);
    // No desktop notification service is wired yet: MCP notifications answer as disabled.
    MCPHandler mcpHandler(cards, &FreedesktopNotificationService::shared());
    pushServer.setMCPHandler(&mcpHandler);

    UnixSignalWatcher signalWatcher({ SIGTERM, SIGINT, SIGHUP });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, [&](int) {
        pushServer.stop();
        cards.prepareForQuit();
        QCoreApplication::quit();
    });

    QMetaObject::invokeMethod(
        &app, [&] { pushServer.start(); }, Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    LocalPushServer::setShared(nullptr);
    return code;
}
