// What writing the cards' data costs at quit with what all cards may keep nearly full: 8 cards of
// 60 text items of 64,000 bytes (30.7 MB) and a small one. Times, in rounds, the state cache's
// save and the widget snapshot's write as the program makes them (each encoded as it is written,
// on its own writer thread), alone and both at once, then the same two files made the way they
// were before: each whole text encoded first, then written. The peak resident memory follows
// each kind. Every write is an atomic replacement with fsync.
// Usage: bench_quit_write [rounds]
#include "BenchHome.h"
#include "BenchStats.h"
#include "engine/CardStateCache.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "platform/AtomicFile.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace quillpane;
using bench::SteadyClock;

namespace {

double msSince(SteadyClock::time_point start)
{
    return bench::microsecondsSince(start) / 1000.0;
}

// A scheduler for a cache that is only ever saved directly.
class NoScheduler : public Scheduler
{
public:
    TaskId schedule(std::chrono::milliseconds, std::function<void()>) override { return 1; }
    void cancel(TaskId) override {}
};

CardFetchResult bigResult(char fill)
{
    std::vector<CardData> items;
    for (int i = 0; i < 60; ++i) {
        CardData item;
        item.id = "i" + std::to_string(i);
        item.title = "Item " + std::to_string(i);
        item.setValue(CardValue::text(std::string(64000, fill)));
        items.push_back(std::move(item));
    }
    return CardFetchResult::structured(std::move(items), 3);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::ScratchHome home;
    QCoreApplication app(argc, argv);
    routineLinesShown() = false;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    NoScheduler scheduler;
    const QString cachePath = home.path() + "/state_cache.json";
    const QString snapshotPath = home.path() + "/group.json";
    CardStateCache cache(scheduler, cachePath);
    std::vector<WidgetSnapshotWriter::Card> cards;
    const auto now = std::chrono::system_clock::now();
    for (int i = 0; i < 9; ++i) {
        const Uuid id = Uuid::random();
        CardFetchResult result = i < 8 ? bigResult(static_cast<char>('a' + i))
                                       : CardFetchResult::structured({ CardData {} }, 1);
        cache.setEntry(id, CachedCardState { result, now });
        cards.push_back({ id, "Card " + std::to_string(i), false, result, now });
    }
    JsonFileUserDefaults group(snapshotPath, JsonFileUserDefaults::Writes::inBackground);
    const auto writeSnapshot = [&] {
        group.setValueBuilder(WidgetSnapshotWriter::kWidgetCardDataKey,
                              [cards] { return WidgetSnapshotWriter::build(cards); });
        group.flush();
    };

    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("quit writes: 8 cards of 60 text items of 64,000 bytes and a small one; load average %s\n",
                load.readLine().trimmed().constData());
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        cache.save();
        const double cacheMs = msSince(start);
        start = SteadyClock::now();
        writeSnapshot();
        const double snapshotMs = msSince(start);
        start = SteadyClock::now();
        std::thread cacheThread([&] { cache.save(); });
        writeSnapshot();
        cacheThread.join();
        const double bothMs = msSince(start);
        std::printf("written as encoded, round %d: state cache %6.1f ms | snapshot %6.1f ms | both at once %6.1f ms"
                    " | peak resident %6.1f MiB\n",
                    round + 1, cacheMs, snapshotMs, bothMs, bench::peakRssKiB() / 1024.0);
    }
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        const QByteArray cacheText = CardStateCache::encode(cache.entries());
        AtomicFile::write(cachePath, cacheText);
        const double cacheMs = msSince(start);
        start = SteadyClock::now();
        Json values = Json::object();
        values[WidgetSnapshotWriter::kWidgetCardDataKey] = WidgetSnapshotWriter::build(cards);
        const std::string snapshotText = json::dumpPretty(values) + "\n";
        values = Json();
        AtomicFile::write(snapshotPath,
                          QByteArray::fromRawData(snapshotText.data(), static_cast<qsizetype>(snapshotText.size())));
        const double snapshotMs = msSince(start);
        std::printf("encoded whole first, round %d: state cache %6.1f ms | snapshot %6.1f ms"
                    " | peak resident %6.1f MiB\n",
                    round + 1, cacheMs, snapshotMs, bench::peakRssKiB() / 1024.0);
    }
    return 0;
}
