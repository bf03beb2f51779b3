// Pushes over loopback HTTP, one new connection per push (the server closes every answer),
// into a real card store. Reports pushes/s and p50/p99 latency, with the widget snapshot
// write on and off. Usage: bench_push [pushes]
#include "BenchHome.h"
#include "../tests/fakes/FakeSecretStore.h"
#include "engine/CardManager.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/WidgetSnapshotWriter.h"
#include "platform/QtTimerScheduler.h"
#include "model/SystemClock.h"
#include "platform/WidgetReloader.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace quillpane;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Opens a new loopback TCP connection, POSTs one small JSON push whose number item is n % 100, and
// reads until the stream ends. It returns true only when the reply begins with a 200 status line.
bool pushOnce(std::uint16_t port, int n)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection counts as a failed push, with no retry.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    const std::string body = R"({"items":[{"title":"CPU","type":"number","value":)" +
        std::to_string(n % 100) + R"(},{"title":"State","type":"status","value":"ok"}]})";
    const std::string request = "POST /push/bench HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    std::string reply;
    ssize_t got;
    // Stops at end of stream (0) or on an error (-1). An error leaves a partial reply that is
    // judged only by its first bytes.
    while ((got = ::recv(fd, buf, sizeof buf, 0)) > 0)
        reply.append(buf, static_cast<std::size_t>(got));
    ::close(fd);
    // rfind from position 0 only checks for a prefix, so "HTTP/1.1 2000" would also pass.
    return reply.rfind("HTTP/1.1 200", 0) == 0;
}

// Each call builds its own card store, push server and scratch home, so the snapshot-on and
// snapshot-off runs share no state.
void run(bool snapshot, int pushes)
{
    const bench::ScratchHome home;

    JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    JsonFileUserDefaults appGroup(JsonFileUserDefaults::suitePath("group.com.quillpane"));
    FakeSecretStore secrets;
    QtTimerScheduler scheduler;
    SystemClock clock;
    CardStateCache cache(scheduler);
    NullCardPullWork pullWork;
    WidgetReloader reloader;
    // Without an app-group domain the snapshot is built but never stored.
    WidgetSnapshotWriter writer(snapshot ? &appGroup : nullptr, reloader, scheduler);
    CardManager cards(CardManager::Services {
        defaults, secrets, cache, writer, pullWork, scheduler, clock, [] { return true; }, {} });
    CardConfig config;
    config.name = "Bench";
    config.source = CardSource::push("bench");
    cards.addCard(config);

    // Listening on port 0 lets the system pick a free port, and closing the probe frees it for the
    // push server.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const std::uint16_t port = probe.serverPort();
    probe.close();
    defaults.setBool("localPushServerEnabled", true);
    defaults.setInteger("localPushHttpPort", port);
    defaults.setBool("localPushUnixSocketEnabled", false);
    defaults.setBool("localPushFileWatcherEnabled", false);
    CardManagerPushTarget target(cards);
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    LocalPushServer server({ defaults, target, nullptr, claudeSessions, geminiSessions, clock });
    server.start();

    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(pushes));
    // Atomic because the client thread sets it while the main thread polls it.
    std::atomic<bool> done { false };
    int failures = 0;
    const auto start = SteadyClock::now();
    // Only this thread touches latencies and failures until join(), so the main thread reads them
    // only after that.
    std::thread client([&] {
        for (int i = 0; i < pushes; ++i) {
            const auto t0 = SteadyClock::now();
            if (!pushOnce(port, i))
                ++failures;
            // Failed pushes are timed too, so they stay in the percentiles.
            latencies.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
        }
        done = true;
    });
    // Qt work on the main thread runs only while this loop turns. Each call waits at most 5 ms, so
    // done is checked often.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.join();
    // Includes thread start-up. For example, 2000 pushes in 0.5 s print as 4000 pushes/s.
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    server.stop();

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        // Takes the element at floor(p × (n − 1)) of the sorted list. With 2000 samples, p99 is
        // index 1979.
        return latencies[static_cast<std::size_t>(p * (latencies.size() - 1))];
    };
    std::printf("snapshot %-3s: %d pushes, %.0f pushes/s, p50 %.0f us, p99 %.0f us, failures %d\n",
                snapshot ? "on" : "off", pushes, pushes / seconds, pct(0.50), pct(0.99), failures);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi 0, which is raised to 1, so latencies is never empty.
    const int pushes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    run(true, pushes);
    run(false, pushes);
    return 0;
}
