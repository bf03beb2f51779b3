#pragma once

// What the benchmarks of a push's cost share: the main window's card list on screen over a real
// card store that holds one push card, "big"; how long the event loop is held at a stretch in
// the second after a push; the resident memory now.

#include "BenchActions.h"
#include "BenchSettings.h"
#include "BenchStats.h"
#include "BenchStorage.h"
#include "../tests/fakes/FakeUpdateChecker.h"
#include "engine/CardManager.h"
#include "model/records/PushData.h"
#include "platform/AppNotificationCenter.h"
#include "platform/FreedMemoryTrimmer.h"
#include "ui/main/ContentView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace quillpane::bench {

struct PushCardOnScreen
{
    PushCardOnScreen()
    {
        // As the program does at its start.
        FreedMemoryTrimmer::returnLargeBlocksWhenFreed();
        CardConfig config;
        config.id = Uuid::random();
        config.name = "Big";
        config.source = CardSource::push("big");
        cards.addCard(config);
        view.resize(450, 700);
        view.show();
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }

    BenchStorage storage;
    BenchSettings settings { storage };
    FakeUpdateChecker updater;
    CardManager cards { CardManager::Services { storage.defaults, storage.secrets, storage.cache, storage.writer,
                                                storage.pullWork, storage.scheduler, storage.clock,
                                                [] { return true; }, {}, nullptr, [] { return false; } } };
    AppNotificationCenter notifications;
    IdleActionRunner runner;
    ContentView view { ContentView::Services { cards, settings.manager, updater, notifications, pullActions(), {},
                                               nullptr, nullptr, ActionServices { &runner, &storage.scheduler } } };

private:
    static ContentView::PullActions pullActions()
    {
        ContentView::PullActions pull;
        pull.refreshAll = [] {
        };
        pull.refreshCard = [](const Uuid &) {
        };
        return pull;
    }
};

inline double millisecondsSince(SteadyClock::time_point start)
{
    return microsecondsSince(start) / 1000.0;
}

// The longest the event loop was held at a stretch in the next second (the tile's update and
// paint, the writers' hand-offs), seen by a timer due every millisecond.
inline double longestTurnOfNextSecond()
{
    double longest = 0;
    auto last = SteadyClock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, millisecondsSince(last));
        last = SteadyClock::now();
    });
    tick.start(1);
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    last = SteadyClock::now();
    loop.exec();
    return longest;
}

// What one push cost: reading its text (off the main thread in the program), the card store's
// main-thread time, and the longest turn of the event loop in the second after it.
struct PushCost
{
    double readMs = 0;
    double storeMs = 0;
    double longestTurnMs = 0;
};

inline PushCost pushAndWait(CardManager &cards, const std::string &body)
{
    PushCost cost;
    auto start = SteadyClock::now();
    const PushData push = PushData::fromText(body);
    cost.readMs = millisecondsSince(start);
    start = SteadyClock::now();
    cards.handlePush(push, false);
    cost.storeMs = millisecondsSince(start);
    cost.longestTurnMs = longestTurnOfNextSecond();
    return cost;
}

inline double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

} // namespace quillpane::bench
