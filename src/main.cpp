// The program: arguments, one copy per data folder, the object graph, the event loop.
#include "app/AppServices.h"
#include "app/SingleInstance.h"
#include "platform/AppPaths.h"
#include "platform/linux/UnixSignalWatcher.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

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

    AppServices services;
    QObject::connect(&instance, &SingleInstance::requestReceived, &services, &AppServices::handleRequest);

    UnixSignalWatcher signalWatcher({ SIGTERM, SIGINT, SIGHUP });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, [](int) { QCoreApplication::quit(); });
    // Every way out (signal, tray "Quit") runs the same order; the state cache is written
    // before the process ends instead of being lost with a pending save.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &services, &AppServices::prepareForQuit);

    services.start();
    return QCoreApplication::exec();
}
