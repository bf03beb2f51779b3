// The server side of the MCP client test: a card store on fakes in a temporary home with the
// local push server on a free loopback port. Prints "PORT <n>" once listening and runs until
// SIGTERM or SIGINT.
#include "engine/CardManager.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/WidgetSnapshotWriter.h"
#include "fakes/FakeNotificationService.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "model/SystemClock.h"
#include "platform/QtTimerScheduler.h"
#include "platform/linux/UnixSignalWatcher.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPPushServer.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace quillpane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TempHome home;

    FakeUserDefaults defaults;
    FakeUserDefaults appGroup;
    FakeSecretStore secrets;
    QtTimerScheduler scheduler;
    SystemClock clock;
    CardStateCache cache(scheduler, home.path() + "/data/state_cache.json");
    FakeWidgetReloader reloader;
    WidgetSnapshotWriter snapshot(&appGroup, reloader, scheduler);
    NullCardPullWork work;
    CardManager cards({ defaults, secrets, cache, snapshot, work, scheduler, clock, [] { return false; },
                        home.path() + "/config" });

    // One pull card with a failure, so reading a card that is not a push card has something to show.
    CardConfig weather;
    weather.id = Uuid::random();
    weather.name = "Weather";
    weather.url = "https://example.com/weather";
    cards.addCard(weather);
    cards.updateState(weather.id, CardFetchResult::error("The request timed out.", CardErrorType::timeout));

    FakeNotificationService notifications;
    CardManagerPushTarget target(cards);
    MCPHandler mcp(target, &notifications);
    mcp.useWorker(); // as the program does
    FakeUserDefaults pushSettings;
    pushSettings.setBool("localPushServerEnabled", true);
    pushSettings.setBool("localPushUnixSocketEnabled", false);
    pushSettings.setBool("localPushFileWatcherEnabled", false);
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    LocalPushServer server({ pushSettings, target, nullptr, claudeSessions, geminiSessions, clock });
    server.setMCPHandler(&mcp);
    server.setHttpPort(0); // any free port; the line below tells which
    server.start();
    if (!server.httpServer() || !server.httpServer()->isRunning()) {
        std::fprintf(stderr, "the HTTP server did not start\n");
        return 1;
    }
    std::printf("PORT %u\n", static_cast<unsigned>(server.httpServer()->port()));
    std::fflush(stdout);

    UnixSignalWatcher signalWatcher({ SIGTERM, SIGINT });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, [&](int) {
        server.stop();
        QCoreApplication::quit();
    });
    const int code = QCoreApplication::exec();
    return code;
}
