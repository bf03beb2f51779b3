// Cloud row changes through the realtime channel into the main window: a ContentView with a
// couple of hundred push cards on an offscreen display, the channel manager connected through
// the real realtime client to the fake realtime server (on a thread of its own), then row
// changes sent one after another. For each row the main thread's CPU time is taken from the
// moment the row is sent until the card shows it and the event loop has painted: the socket
// read and frame decoding, the row handling, the card store and the view. The card store's part
// is reported on its own, as in the main-window benchmark, so the two can be read side by side.
// Usage: bench_realtime [cards] [rows]
#include "BenchHome.h"
#include "BenchSettings.h"
#include "BenchStats.h"
#include "BenchStorage.h"
#include "../tests/fakes/FakeSecretStore.h"
#include "fakes/FakeRealtimeServer.h"
#include "fakes/FakeUpdateChecker.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "engine/CardManager.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/SettingsManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/Iso8601.h"
#include "model/Json.h"
#include "platform/AppNotificationCenter.h"
#include "platform/PushNotificationPoster.h"
#include "platform/QtTimerScheduler.h"
#include "model/SystemClock.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"
#include "platform/WidgetReloader.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "push/CardManagerPushTarget.h"
#include "ui/main/ContentView.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

using namespace quillpane;
using bench::print;
using bench::statsOf;
using SteadyClock = std::chrono::steady_clock;

namespace {

double threadCpuMicroseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

std::string pushIdentifier(int card)
{
    return "bench-" + std::to_string(card);
}

// The row of a "card_data" change: four items, as the main-window benchmark pushes.
Json row(int card, int round)
{
    const int v = (card * 7 + round * 13) % 100;
    Json items = Json::array();
    items.push_back({ { "id", "cpu" }, { "title", "CPU" }, { "type", "number" }, { "value", v } });
    items.push_back({ { "id", "state" }, { "title", "State" }, { "type", "status" }, { "value", v % 3 == 0 ? "warning" : "ok" } });
    items.push_back({ { "id", "progress" }, { "title", "Build" }, { "type", "progress" }, { "value", v / 100.0 } });
    items.push_back({ { "id", "note" }, { "title", "Note" }, { "type", "text" }, { "value", "round " + std::to_string(round) } });
    return { { "card_id", pushIdentifier(card) }, { "workspace_id", "ws" }, { "payload", { { "items", items } } } };
}

// The fake realtime server on its own thread, so only the client's side counts here.
class ServerThread : public QThread
{
    Q_OBJECT
public:
    ~ServerThread() override
    {
        quit();
        wait();
    }
    std::uint16_t startServer()
    {
        QThread::start();
        while (port.load() == 0)
            QThread::msleep(1);
        return port.load();
    }
    void inject(Json record)
    {
        QMetaObject::invokeMethod(
            server.load(),
            [this, record = std::move(record)] {
                server.load()->injectChange("realtime:card_data_changes", "UPDATE", record);
            },
            Qt::QueuedConnection);
    }
    std::atomic<std::uint16_t> port { 0 };
    std::atomic<FakeRealtimeServer *> server { nullptr };

protected:
    void run() override
    {
        FakeRealtimeServer fake;
        fake.start();
        server = &fake;
        port = fake.port();
        exec();
        server = nullptr;
    }
};

// Counts the applied rows and times the card store's part of each.
class TimedSink : public CardPushSink
{
public:
    explicit TimedSink(CardPushSink &inner)
        : m_inner(inner)
    {
    }
    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override
    {
        const auto t0 = SteadyClock::now();
        auto refusal = m_inner.handlePush(data, suppressCloudForward);
        store.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
        return refusal;
    }
    const std::vector<CardConfig> &cardConfigs() const override { return m_inner.cardConfigs(); }
    std::vector<double> store;

private:
    CardPushSink &m_inner;
};

class NoNotifications : public PushNotificationPoster
{
public:
    void post(const PushNotification &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
    const bench::ScratchHome home;
    QApplication app(argc, argv);
    const int cardCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;

    bench::BenchStorage storage;
    auto &[defaults, appGroup, secrets, scheduler, clock, cache, pullWork, reloader, writer] = storage;
    bench::BenchSettings benchSettings(storage);
    SettingsManager &settings = benchSettings.manager;
    FakeUpdateChecker updater;
    CardManager cards(CardManager::Services { defaults, secrets, cache, writer, pullWork, scheduler, clock,
                                              [] { return true; }, {}, nullptr, [] { return false; } });
    for (int i = 0; i < cardCount; ++i) {
        CardConfig config;
        config.id = Uuid::random();
        config.name = "Card " + std::to_string(i);
        config.source = CardSource::push(pushIdentifier(i));
        cards.addCard(config);
    }
    AppNotificationCenter notifications;
    ContentView view(ContentView::Services { cards, settings, updater, notifications, {}, {} });
    view.resize(450, 700);
    view.show();
    while (view.rowOrder().size() < static_cast<std::size_t>(cardCount))
        QCoreApplication::processEvents();

    ServerThread server;
    const std::uint16_t port = server.startServer();
    CardManagerPushTarget target(cards);
    TimedSink sink(target);
    NoNotifications poster;
    RealtimeToken token { "bench-token", iso8601::format(clock.now() + std::chrono::hours(1)),
                          "http://127.0.0.1:" + std::to_string(port), "anon", 1 };
    SupabaseRealtimeManager manager(
        sink, poster,
        SupabaseRealtimeManager::Connection {
            [] { return std::string("account"); }, [] { return std::string("ws"); },
            [token](APIClient::Done<RealtimeToken> done) {
                QTimer::singleShot(0, [token, done] { done(APIResult<RealtimeToken>::success(token)); });
            },
            WebSocketRealtimeClient::factory(scheduler), &scheduler, &clock, {} });
    manager.connect();
    const auto deadline = SteadyClock::now() + std::chrono::seconds(10);
    while (!manager.isConnected() && SteadyClock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (!manager.isConnected()) {
        std::fprintf(stderr, "the channel did not connect: %s\n", manager.connectionError().value_or("").c_str());
        return 1;
    }

    std::vector<Json> burst;
    burst.reserve(rows);
    for (int n = 0; n < rows; ++n)
        burst.push_back(row(n % cardCount, n / cardCount + 1));

    std::vector<double> perRow;
    perRow.reserve(rows);
    for (int n = 0; n < rows; ++n) {
        const double c0 = threadCpuMicroseconds();
        server.inject(burst[n]);
        // Blocks until something arrives: the timed overload of processEvents never waits, and
        // spinning in it would count as the row's cost.
        while (sink.store.size() < static_cast<std::size_t>(n + 1))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        perRow.push_back(threadCpuMicroseconds() - c0);
    }
    manager.disconnect();

    std::printf("realtime rows: %d push cards (4 items each once updated), %d row changes from the fake server, "
                "offscreen main window\n",
                cardCount, rows);
    std::printf("main-thread CPU time per row (socket read and decode, row handling, card store, view update):\n");
    print("total", statsOf(perRow));
    // A card's first row builds its four item views; later rows update them in place.
    const auto split = perRow.begin() + std::min<std::ptrdiff_t>(cardCount, static_cast<std::ptrdiff_t>(perRow.size()));
    print("  first row of a card", statsOf(std::vector<double>(perRow.begin(), split)));
    print("  later rows", statsOf(std::vector<double>(split, perRow.end())));
    print("card store", statsOf(sink.store));
    return 0;
}

#include "realtime_bench.moc"
