// The settings window's card list with 200 cards (build, and one change applied in place), and
// one JSONPath tester evaluation on a 5-MB response. Prints milliseconds.
//
//   build/bench/bench_card_list [cards]

#include "BenchHome.h"
#include "BenchSettings.h"
#include "BenchStorage.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeFilePicker.h"

#include "engine/CardManager.h"
#include "platform/AppNotificationCenter.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "ui/config/CardConfigRow.h"
#include "ui/config/CardConfigView.h"
#include "ui/rules/JSONPathTestModel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// Sorts a copy and takes the upper middle value: for the 20 samples used here that is index 10,
// the eleventh smallest. Callers always pass twenty samples, so the vector is never empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string bigResponse()
{
    // About 5 MB: an array of records, the expression reads one field of each.
    std::string body = "{\"items\":[";
    // Records are added until the body reaches 5 MiB, so it ends a little past that, by at most
    // one record plus the closing "]}".
    for (int i = 0; body.size() < 5 * 1024 * 1024; ++i) {
        if (i)
            body += ',';
        // Each record is about 65 bytes, so there are tens of thousands of items and index 4000
        // exists; scores run from 0.5 to 96.5.
        body += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) +
                "\",\"tags\":[\"a\",\"b\",\"c\"],\"score\":" + std::to_string(i % 97) + ".5}";
    }
    body += "]}";
    return body;
}

} // namespace

int main(int argc, char **argv)
{
    bench::ScratchHome home;
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    // A missing argument gives 200; zero, a negative or a non-numeric argument (atoi gives 0)
    // becomes 1.
    const int cardCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    bench::BenchStorage storage;
    bench::BenchSettings benchSettings(storage);
    SettingsManager &settings = benchSettings.manager;
    // The last service answers the card store's login question from the settings manager.
    CardManager cards(CardManager::Services { storage.defaults, storage.secrets, storage.cache, storage.writer,
                                              storage.pullWork, storage.scheduler, storage.clock, [] { return true; },
                                              {}, nullptr, [&settings] { return settings.isLoggedIn(); } });
    for (int i = 0; i < cardCount; ++i) {
        CardConfig config;
        config.id = Uuid::random();
        config.name = "Card " + std::to_string(i);
        config.url = "https://example.com/api/v1/cards/" + std::to_string(i) + "/a-rather-long-path";
        // Every third card, from i = 0 (0, 3, 6, …), is a push card with its own key; the rest
        // pull over HTTP.
        config.source = i % 3 ? CardSource::pull(PullMode::http) : CardSource::push("card-" + std::to_string(i));
        cards.addCard(config);
    }
    SecureURLSession session;
    OAuth2TokenManager oauth2(session, storage.secrets, storage.clock);
    FakeClipboard clipboard;
    FakeFilePicker picker;
    AppNotificationCenter notifications;

    QElapsedTimer timer;
    // The timing covers the view's construction, its show and one event-loop turn, so the first
    // layout and paint are counted.
    timer.start();
    CardConfigView view({ { cards, settings, oauth2, storage.scheduler, clipboard, true }, notifications, picker, nullptr });
    view.resize(700, 560);
    view.show();
    QCoreApplication::processEvents();
    const double buildMs = timer.nsecsElapsed() / 1e6;

    std::vector<double> changes;
    for (int run = 0; run < 20; ++run) {
        // Steps of 7 spread the twenty edits over the list: with 200 cards, indices 0, 7, … 133.
        // The copy gets a changed name so that updateCard has a real difference to apply.
        CardConfig changed = cards.cardConfigs()[static_cast<std::size_t>(run * 7 % cardCount)];
        changed.name += "!";
        timer.restart();
        cards.updateCard(changed);
        QCoreApplication::processEvents();
        changes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("card list, %d cards: build and first show %.1f ms; one change applied in place %.2f ms (median of 20)\n",
                cardCount, buildMs, median(changes));

    const std::string body = bigResponse();
    JSONPathTestModel::Services services;
    // The URL always parses, and fetch calls its completion at once with the whole body, so open()
    // measures parsing and pretty-printing with no network.
    services.parseURL = [](const std::string &) { return std::optional<QUrl>(QUrl("https://example.com/")); };
    services.fetch = [&body](const URLRequest &, QObject *, SecureURLSession::Completion done) {
        SecureURLResult result;
        result.data = QByteArray::fromStdString(body);
        done(result);
    };
    JSONPathTestInputs inputs;
    inputs.url = "https://example.com/";
    JSONPathTestModel model(services, inputs);
    timer.restart();
    model.open();
    const double fetchMs = timer.nsecsElapsed() / 1e6;
    std::vector<double> evaluations;
    for (int run = 0; run < 20; ++run) {
        timer.restart();
        // Alternates a wildcard over every item with a single indexed field, ten of each in the
        // median.
        model.setTestPath(run % 2 ? "$.items[*].score" : "$.items[4000].name");
        evaluations.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("tester, %.1f MB response: parse and pretty-print once %.1f ms; one evaluation %.2f ms (median of 20)\n",
                body.size() / 1048576.0, fetchMs, median(evaluations));
    // The exit status is 1 when the tester ended with an error message.
    return model.errorMessage() ? 1 : 0;
}
