// Importing a card export: decoding the file (done on a worker), then the import itself on the
// main thread, for 10,000 cards into an empty list, 4,000 onto 3,001, and 10,000 replacing
// 10,000. The card list is stored in a real defaults file each time. Prints milliseconds.
//
//   build/bench/bench_card_import [cards]

#include "BenchHome.h"
#include "BenchStorage.h"

#include "engine/CardManager.h"
#include "model/Json.h"
#include "model/records/CardExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace quillpane;

namespace {

// Cards as an export holds them: HTTP cards with a header and an extraction, and push cards.
std::string exportOf(int count, const std::string &prefix)
{
    CardExport document;
    for (int i = 0; i < count; ++i) {
        CardConfig config;
        config.id = Uuid::random();
        config.name = prefix + " " + std::to_string(i);
        config.url = "https://example.com/api/v1/cards/" + std::to_string(i) + "/status";
        config.source = i % 3 ? CardSource::pull(PullMode::http) : CardSource::push("card-" + std::to_string(i));
        config.headers.push_back(HTTPHeader { Uuid::random(), "Accept", "application/json" });
        JSONPathExtraction status;
        status.id = Uuid::random();
        status.path = "$.status";
        status.title = "Status";
        config.jsonPathExtractions.push_back(status);
        document.cards.emplace_back(config, false);
    }
    return json::dump(toJson(document));
}

struct Timed
{
    double decodeMs;
    double importMs;
    CardManager::ImportResult result;
};

Timed importOnce(CardManager &cards, const std::string &data, CardImportMode mode)
{
    QElapsedTimer timer;
    timer.start();
    const CardExport document = CardExport::fromJson(json::parse(data));
    const double decodeMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const CardManager::ImportResult result = cards.importCards(document, mode);
    QCoreApplication::processEvents();
    return { decodeMs, timer.nsecsElapsed() / 1e6, result };
}

} // namespace

int main(int argc, char **argv)
{
    bench::ScratchHome home;
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    auto run = [&](const char *what, int existing, int imported, CardImportMode mode) {
        bench::ScratchHome fresh; // no cards left from the run before
        bench::BenchStorage storage;
        CardManager cards(CardManager::Services { storage.defaults, storage.secrets, storage.cache, storage.writer,
                                                  storage.pullWork, storage.scheduler, storage.clock,
                                                  [] { return true; } });
        if (existing > 0)
            cards.importCards(exportOf(existing, "Existing"), CardImportMode::merge);
        const std::string data = exportOf(imported, "Imported");
        const Timed t = importOnce(cards, data, mode);
        std::printf("%-34s %6d cards (%5.1f MB): decode %7.1f ms, import %7.1f ms; %d added, %zu held\n", what,
                    imported, data.size() / 1048576.0, t.decodeMs, t.importMs, t.result.added,
                    cards.cardConfigs().size());
        std::fflush(stdout);
        return t.result.added == imported;
    };
    bool ok = run("merge into an empty list", 0, count, CardImportMode::merge);
    ok = run("merge onto 3,001 cards", 3001, 4000, CardImportMode::merge) && ok;
    ok = run("replace the same number of cards", count, count, CardImportMode::replace) && ok;
    return ok ? 0 : 1;
}
