// What one large push costs the program: a card on the main window's list gets a push of
// 4,000 items with 20 actions each (about 8 MB of JSON), then a one-item push, and the pair
// again, rounds times. Reports for each push the time to decode it (off the main thread in the
// program), the main-thread time of the card store, the longest the event loop was held at a
// stretch in the second that follows (the tile's update and paint, the writers' hand-offs), and
// the resident memory afterwards.
// Usage: bench_push_cost [rounds] [items] [actions per item]
#include "BenchHome.h"
#include "BenchPushCard.h"
#include "model/Json.h"
#include "model/records/PushData.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace quillpane;
using bench::residentMiB;

namespace {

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

    bench::PushCardOnScreen screen;
    CardManager &cards = screen.cards;
    std::printf("push cost: %d items with %d actions each, then one item; %d rounds, offscreen\n", items, actions,
                rounds);
    std::printf("resident at start: %.1f MiB\n", residentMiB());

    const std::string small = R"({"card":"big","items":[{"id":"i0","title":"Item 0","type":"text","value":"small"}]})";
    for (int round = 0; round < rounds; ++round) {
        for (const bool large : { true, false }) {
            const std::string body = large ? largePush(items, actions, round) : small;
            const bench::PushCost cost = bench::pushAndWait(cards, body);
            std::printf("round %d %-5s push (%6.2f MB): decode %7.1f ms | main thread: store %7.1f ms, "
                        "longest turn of the next second %7.1f ms | resident %6.1f MiB, peak %6.1f MiB\n",
                        round + 1, large ? "large" : "small", body.size() / 1e6, cost.readMs, cost.storeMs, cost.longestTurnMs,
                        residentMiB(), bench::peakRssKiB() / 1024.0);
        }
    }
    return 0;
}
