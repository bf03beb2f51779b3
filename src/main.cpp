// The program: arguments, one copy per data folder, the object graph, the event loop.
#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "model/ConsoleLog.h"
#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/ThreadSanitizer.h"
#include "platform/linux/UnixSignalWatcher.h"
#include "push/LocalPushServer.h"
#include "sources/ProcessRun.h"
#include "sources/WorkerChannel.h"

#include <QApplication>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>

using namespace quillpane;

namespace {

constexpr char kUsage[] =
    "Usage: quillpane [option]\n"
    "A desktop dashboard of live cards in the system tray.\n"
    "\n"
    "Options:\n"
    "  --toggle-main-window      show or hide the running copy's main window\n"
    "  --toggle-floating-panels  show or hide the running copy's floating panels\n"
    "  --verbose                 also print routine lines (servers started, card states saved)\n"
    "  -h, --help                print this help and exit\n"
    "  -v, --version             print the version and exit\n"
    "\n"
    "Without an option it starts, or shows the main window of the copy already running.\n"
    "Settings: $XDG_CONFIG_HOME/quillpane/defaults.json (~/.config/quillpane/defaults.json).\n";

// The forced end is for a stop that hangs, not for one that is slow: it comes once the stop has
// made no progress for kStopStall (the main thread and the file writers used no processor time:
// stuck on a standard output nobody reads, a hung mount, a script that ignores its signal), or
// at kStopCeiling whatever it does. An orderly stop with every card's data to write takes well
// under a second on an idle machine and many times that on a busy one, where its threads get
// little time but never none for long. A sanitized build runs several times slower throughout.
#ifdef QUILLPANE_SANITIZED
constexpr StopDeadline::Limits kStopDeadline { std::chrono::milliseconds(15000), std::chrono::milliseconds(300000) };
#else
constexpr StopDeadline::Limits kStopDeadline { std::chrono::milliseconds(2800), std::chrono::milliseconds(60000) };
#endif

} // namespace

int main(int argc, char **argv)
{
    // The arguments are read before the GUI starts: help, version and mistakes need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    switch (line.action) {
    case CommandLine::Action::help:
        std::fputs(kUsage, stdout);
        return 0;
    case CommandLine::Action::version:
        std::printf("Quillpane %s\n", QUILLPANE_VERSION);
        return 0;
    case CommandLine::Action::refuse:
        std::fprintf(stderr, "%s\n%s", qPrintable(line.error), kUsage);
        return 2;
    case CommandLine::Action::run:
        break;
    }
    // By default it prints the line that says it runs, and problems.
    routineLinesShown() = line.verbose;
    // Without a display Qt would abort with a core dump: say what is missing instead.
    if (!hasDisplay(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                    qEnvironmentVariable("WAYLAND_DISPLAY"))) {
        std::fputs("quillpane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); to run it "
                   "without one, start it as QT_QPA_PLATFORM=offscreen quillpane\n",
                   stderr);
        return 1;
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
    // Whatever the main thread is doing, a stop that hangs ends by kStopDeadline: the scripts
    // still running are killed and the process ends at once. Every way out is watched: a quit
    // from the window or the tray as well as a signal.
    signalWatcher.setStopDeadline(kStopDeadline, [] { ProcessRun::killAllGroups(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &signalWatcher, &UnixSignalWatcher::beginStop);

    // The guard comes before anything else exists, so a second copy touches no state.
    const QString dataFolder = AppPaths::applicationSupport();
    AppPaths::ensureDir(dataFolder);
    SingleInstance instance(AppPaths::runtimeDir(), dataFolder);
    if (!instance.acquire()) {
        if (instance.sendToRunning(line.request))
            return 0;
        std::fprintf(stderr, "Quillpane: another copy holds %s but does not answer\n",
                     qPrintable(instance.lockFilePath()));
        return 1;
    }
    if (line.needsRunningCopy) {
        // A toggle from a key binding starts nothing: there is no window to toggle.
        std::fputs("quillpane: no running copy to toggle; start quillpane first\n", stderr);
        return 1;
    }

    int status = 0;
    {
        AppServices services;
        QObject::connect(&instance, &SingleInstance::requestReceived, &services, &AppServices::handleRequest);

        // Every way out (signal, tray "Quit") runs the same order; the state cache is written
        // before the process ends instead of being lost with a pending save.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &services, &AppServices::prepareForQuit);

        // The push server hears of a stop signal at once, from the watch's thread: a starved main
        // thread may take seconds to get to it, and a push answered meanwhile must be kept.
        signalWatcher.setOnStop([&services] { services.pushServer().beginStopping(); });

        services.start();
        status = QCoreApplication::exec();
        signalWatcher.setOnStop({});
    }
    // No reader thread outlives main: exit() would wait for standard output's lock if one still
    // held it. A reader that never ends is a hung stop, which the deadline ends.
    WorkerChannel::waitForAllWork();
    return status;
}
