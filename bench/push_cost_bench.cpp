// What one large push costs the program: a card on the main window's list gets a push of
// 4,000 items with 20 actions each (about 8 MB of JSON), then a one-item push, and the pair
// again, rounds times. Reports for each push the time to decode it (off the main thread in the
// program), the main-thread time of the card store, the longest the event loop was held at a
// stretch in the second that follows (the tile's update and paint, the writers' hand-offs), and
// the resident memory afterwards.
// Usage: bench_push_cost [rounds] [items] [actions per item]
#include "BenchActions.h"
#include "BenchHome.h"
#include "BenchSettings.h"
#include "BenchStats.h"
#include "BenchStorage.h"
#include "fakes/FakeUpdateChecker.h"
#include "engine/CardManager.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "platform/AppNotificationCenter.h"
#include "ui/main/ContentView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace quillpane;
using bench::SteadyClock;

namespace {

double millisecondsSince(SteadyClock::time_point start)
{
    return bench::microsecondsSince(start) / 1000.0;
}

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

std::string largePush(int items, int actions, int round)
{
    std::string body = R"({"card":"big","items":[)";
    for (int i = 0; i < items; ++i) {
        if (i)
            body += ",";
        body += R"({"id":"i)" + std::to_string(i) + R"(","title":"Item )" + std::to_string(i) +
            R"(","type":"text","value":"value )" + std::to_string(i * 7 + round) + R"(","actions":)" +
            bench::actionsJson(actions) + "}";
    }
    return body + "]}";
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
    const bench::ScratchHome home;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int items = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4000;
    const int actions = argc > 3 ? std::max(0, std::atoi(argv[3])) : 20;

    bench::BenchStorage storage;
    auto &[defaults, appGroup, secrets, scheduler, clock, cache, pullWork, reloader, writer] = storage;
    bench::BenchSettings benchSettings(storage);
    FakeUpdateChecker updater;
    CardManager cards(CardManager::Services { defaults, secrets, cache, writer, pullWork, scheduler, clock,
                                              [] { return true; }, {}, nullptr, [] { return false; } });
    CardConfig config;
    config.id = Uuid::random();
    config.name = "Big";
    config.source = CardSource::push("big");
    cards.addCard(config);

    AppNotificationCenter notifications;
    ContentView::PullActions pull;
    pull.refreshAll = [] {
    };
    pull.refreshCard = [](const Uuid &) {
    };
    bench::IdleActionRunner runner;
    ContentView view(ContentView::Services { cards, benchSettings.manager, updater, notifications, pull, {}, nullptr,
                                             nullptr, ActionServices { &runner, &scheduler } });
    view.resize(450, 700);
    view.show();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    std::printf("push cost: %d items with %d actions each, then one item; %d rounds, offscreen\n", items, actions,
                rounds);
    std::printf("resident at start: %.1f MiB\n", residentMiB());

    const std::string small = R"({"card":"big","items":[{"id":"i0","title":"Item 0","type":"text","value":"small"}]})";
    for (int round = 0; round < rounds; ++round) {
        for (const bool large : { true, false }) {
            const std::string body = large ? largePush(items, actions, round) : small;
            auto start = SteadyClock::now();
            const PushData push = PushData::fromJson(PushData::parseText(body));
            const double decodeMs = millisecondsSince(start);

            start = SteadyClock::now();
            cards.handlePush(push, false);
            const double storeMs = millisecondsSince(start);
            // The second that follows: the tile's update and paint, the writers' hand-offs. A
            // timer due every millisecond shows how long the loop was held at a stretch.
            double longestTurnMs = 0;
            auto last = SteadyClock::now();
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const double gap = millisecondsSince(last);
                longestTurnMs = std::max(longestTurnMs, gap);
                last = SteadyClock::now();
            });
            tick.start(1);
            QEventLoop loop;
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            last = SteadyClock::now();
            loop.exec();
            tick.stop();
            std::printf("round %d %-5s push (%6.2f MB): decode %7.1f ms | main thread: store %7.1f ms, "
                        "longest turn of the next second %7.1f ms | resident %6.1f MiB, peak %6.1f MiB\n",
                        round + 1, large ? "large" : "small", body.size() / 1e6, decodeMs, storeMs, longestTurnMs,
                        residentMiB(), bench::peakRssKiB() / 1024.0);
        }
    }
    return 0;
}
