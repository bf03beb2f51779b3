// The program: arguments, one copy per data folder, the object graph, the event loop.
#include "app/AppServices.h"
#include "app/SingleInstance.h"
#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/linux/UnixSignalWatcher.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace quillpane;

namespace {

constexpr char kUsage[] =
    "Usage: quillpane [option]\n"
    "A desktop dashboard of live cards in the system tray.\n"
    "\n"
    "Options:\n"
    "  --toggle-main-window      show or hide the running copy's main window\n"
    "  --toggle-floating-panels  show or hide the running copy's floating panels\n"
    "  -h, --help                print this help and exit\n"
    "  -v, --version             print the version and exit\n"
    "\n"
    "Without an option it starts, or shows the main window of the copy already running.\n"
    "Settings: $XDG_CONFIG_HOME/quillpane/defaults.json (~/.config/quillpane/defaults.json).\n";

} // namespace

int main(int argc, char **argv)
{
    // Help and version need no display: they are answered before the GUI starts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("Quillpane %s\n", QUILLPANE_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quillpane");
    QCoreApplication::setApplicationVersion(QUILLPANE_VERSION);
    // Ties the windows to the installed desktop entry (its icon, its Wayland app id).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopEntry::kId));
    // Closing the main or the settings window never quits; only an explicit quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Caught from the start: a signal while the graph is being built ends the program in order
    // once the event loop runs, instead of killing it half made.
    UnixSignalWatcher signalWatcher({ SIGTERM, SIGINT, SIGHUP });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, [](int) { QCoreApplication::quit(); });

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

    // Every way out (signal, tray "Quit") runs the same order; the state cache is written
    // before the process ends instead of being lost with a pending save.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &services, &AppServices::prepareForQuit);

    services.start();
    return QCoreApplication::exec();
}
