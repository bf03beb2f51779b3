// The main window's card list under a burst of pushes: a ContentView with a few hundred cards
// (structured cards with a handful of items, simple-text cards) on an offscreen display, then
// pushes one after another, each followed by the event-loop turn that brings the tiles up to
// date and paints them. Reports the main-thread time per update (mean, p50, p99, max), split
// into the card store's part and the view's part, and the peak resident memory.
// With --cloud-sync the account is signed in and half the structured cards are linked to cloud
// cards, so their pushes also go on to a local stand-in of the cloud API (on its own thread).
// With --actions every structured push also carries two card actions and three actions on
// one item (an inline button and the overflow menu), and the tiles have an action runner.
// With --surfaces ten structured cards (every twentieth card: those of --figures) also float on
// the desktop in panels of their own and five are pinned to the notch, whose strip and panel
// follow every push too; the widget count before and after the burst shows that the surfaces
// feed their views in place.
// With --figures every tenth structured card also carries a running timer, a gauge, a 50-row
// table, a 200-entry log and a pipeline, pushed anew each round; the timers tick on the one
// shared second tick.
// With --outside every structured push also carries the items that reach outside: a picture as
// "data:" text, a 1,000-line code item, a map of three markers and a QR code of a text that
// changes with each push; the tiles have an image loader.
// Usage: bench_main_window [--cloud-sync] [--actions] [--surfaces] [--figures] [--outside] [cards] [pushes]
#include "BenchActions.h"
#include "BenchHome.h"
#include "BenchSettings.h"
#include "BenchStats.h"
#include "BenchStorage.h"
#include "../tests/fakes/FakeSecretStore.h"
#include "fakes/FakeUpdateChecker.h"
#include "fakes/FixtureHTTPServer.h"
#include "cloud/APIClient.h"
#include "engine/CardManager.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/SettingsManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "platform/AppNotificationCenter.h"
#include "platform/QtTimerScheduler.h"
#include "model/SystemClock.h"
#include "platform/WidgetReloader.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "ui/items/ImageLoader.h"
#include "ui/items/SecondTicker.h"
#include "ui/main/ContentView.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/NotchPanelManager.h"
#include "ui/surfaces/QtDesktopPanelHost.h"
#include "ui/surfaces/QtNotchPanelHost.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QThread>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <atomic>
#include <numeric>
#include <string>
#include <vector>

using namespace quillpane;
using bench::print;
using bench::statsOf;
using bench::SteadyClock;
using bench::microsecondsSince;
using bench::peakRssKiB;

namespace {

std::string pushIdentifier(int card)
{
    return "bench-" + std::to_string(card);
}

bool withActions = false;
bool withFigures = false;
bool withOutside = false;

// The items that reach outside, as JSON array entries (with a leading comma).
std::string outsideItemsJson(int card, int round)
{
    static const std::string picture = [] {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return "data:image/png;base64," + bytes.toBase64().toStdString();
    }();
    static const std::string code = [] {
        std::string source;
        for (int line = 1; line <= 1000; ++line)
            source += "echo \\\"line " + std::to_string(line) + "\\\"\\n";
        return source;
    }();
    return R"(,{"id":"picture","title":"Picture","type":"image","value":")" + picture + R"("})"
           R"(,{"id":"code","title":"Script","type":"code","value":{"source":")" + code + R"(","language":"sh"}})"
           R"(,{"id":"map","title":"Sites","type":"map","value":{"markers":[{"lat":52.5,"lng":13.4,"label":"A"},)"
           R"({"lat":48.1,"lng":11.6},{"lat":50.1,"lng":8.7}]}})"
           R"(,{"id":"qr","title":"Link","type":"qrcode","value":"https://example.test/card/)" +
        std::to_string(card) + "/" + std::to_string(round) + R"("})";
}
constexpr int kDesktopPanels = 10;
constexpr int kNotchCards = 5;
// The cards the surfaces show: structured, and with --figures the ones that carry them.
constexpr int kSurfaceStride = 20;

// Even cards are structured (four items with stable ids), odd cards show one text.
bool isStructured(int card)
{
    return card % 2 == 0;
}

// The figure and list items of a card with --figures: each round changes every one of them.
std::string figureItemsJson(int round)
{
    std::string rows, entries;
    for (int r = 0; r < 50; ++r)
        rows += std::string(r ? "," : "") + R"({"cells":{"host":"host-)" + std::to_string(r) +
                R"(","state":{"value":")" + (r % 7 == round % 7 ? "down" : "up") +
                R"(","badge":true,"color":"green"},"load":")" + std::to_string((r * round) % 100) +
                R"(","zone":"eu-)" + std::to_string(r % 3) + R"("}})";
    for (int e = 0; e < 200; ++e)
        entries += std::string(e ? "," : "") + R"({"message":"request )" + std::to_string(e + round) +
                   R"( served in )" + std::to_string((e * 37) % 900) + R"( ms","level":")" +
                   (e % 9 == 0 ? "error" : "info") + R"(","timestamp":"12:00:)" + std::to_string(e % 60) + R"("})";
    const std::string progress = std::to_string((round % 10) / 10.0);
    return R"({"id":"timer","title":"Deploy window","type":"timer","value":{"target":3600}},)"
           R"({"id":"gauge","title":"Disk","type":"gauge","value":{"value":)" +
        std::to_string(round % 100) + R"(,"max":100,"unit":"%"}},)"
                                      R"({"id":"table","title":"Hosts","type":"table","value":{"columns":[)"
                                      R"({"key":"host","label":"Host"},{"key":"state","label":"State"},)"
                                      R"({"key":"load","label":"Load","align":"right"},{"key":"zone"}],"rows":[)" +
        rows + R"(],"striped":true}},)"
               R"({"id":"log","title":"Requests","type":"log","value":[)" +
        entries + R"(]},)"
                  R"({"id":"pipeline","title":"Jobs","type":"pipeline","value":{"tasks":[)"
                  R"({"title":"Build","status":"done"},{"title":"Test","status":"running","progress":)" +
        progress + R"(},{"title":"Ship","status":"queued"}]}})";
}

bool hasFigures(int card)
{
    return withFigures && card % 20 == 0;
}

PushData structuredPush(int card, int round)
{
    const int v = (card * 7 + round * 13) % 100;
    const std::string body = R"({"items":[)"
                             R"({"id":"cpu","title":"CPU","type":"number","value":)" +
        std::to_string(v) +
        R"(},)"
        R"({"id":"state","title":"State","type":"status","value":")" +
        std::string(v % 3 == 0 ? "warning" : "ok") +
        R"("},)"
        R"({"id":"progress","title":"Build","type":"progress","value":)" +
        std::to_string(v / 100.0) +
        R"(},)"
        R"({"id":"note","title":"Note","type":"text","value":"round )" + std::to_string(round) + "\"" +
        (withActions ? R"(,"actions":)" + bench::actionsJson(3) : std::string()) + "}" +
        (hasFigures(card) ? "," + figureItemsJson(round) : std::string()) +
        (withOutside ? outsideItemsJson(card, round) : std::string()) + "]" +
        (withActions ? R"(,"actions":)" + bench::actionsJson(2) : std::string()) + "}";
    PushData push = PushData::fromJson(json::parse(body));
    push.card = pushIdentifier(card);
    return push;
}

// The cloud API stand-in, answering every forward with 204 on a thread of its own, so that
// only the client's side of a forward counts as main-thread time.
class CloudThread : public QThread
{
    Q_OBJECT
public:
    ~CloudThread() override
    {
        quit();
        wait();
    }
    QString start()
    {
        QThread::start();
        while (port.load() == 0)
            QThread::msleep(1);
        return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port.load());
    }
    std::atomic<int> port { 0 };
    std::atomic<int> received { 0 };

protected:
    void run() override
    {
        FixtureHTTPServer server([this](const FixtureRequest &) {
            ++received;
            return FixtureResponse::text(204, "");
        });
        server.start();
        port = server.serverPort();
        exec();
    }
};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
    const bench::ScratchHome home;
    QApplication app(argc, argv);
    bool cloudSync = false;
    bool surfaces = false;
    std::vector<char *> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--actions")
            withActions = true;
        else if (std::string(argv[i]) == "--cloud-sync")
            cloudSync = true;
        else if (std::string(argv[i]) == "--surfaces")
            surfaces = true;
        else if (std::string(argv[i]) == "--figures")
            withFigures = true;
        else if (std::string(argv[i]) == "--outside")
            withOutside = true;
        else
            positional.push_back(argv[i]);
    }
    const int cardCount = positional.size() > 0 ? std::max(1, std::atoi(positional[0])) : 200;
    const int pushes = positional.size() > 1 ? std::max(1, std::atoi(positional[1])) : 1000;
    const long rssAtStart = peakRssKiB();

    bench::BenchStorage storage;
    auto &[defaults, appGroup, secrets, scheduler, clock, cache, pullWork, reloader, writer] = storage;
    bench::BenchSettings benchSettings(storage);
    SettingsManager &settings = benchSettings.manager;
    FakeUpdateChecker updater;
    CloudThread cloudServer;
    SecureURLSession cloudSession(APIClient::sessionOptions());
    APIClient cloud(APIClient::Services { cloudSession, cloudSync ? QUrl(cloudServer.start()) : QUrl(),
                                          [&settings] { return settings.apiToken(); }, [] {}, [] {} });
    if (cloudSync)
        settings.saveAPIToken(std::string("bench-token"));
    // The program's default: successes are kept in the state cache.
    CardManager cards(CardManager::Services { defaults, secrets, cache, writer, pullWork, scheduler, clock,
                                              [] { return true; }, {}, &cloud,
                                              [&settings] { return settings.isLoggedIn(); } });

    std::vector<Uuid> ids;
    for (int i = 0; i < cardCount; ++i) {
        CardConfig config;
        config.id = Uuid::random();
        config.name = "Card " + std::to_string(i);
        config.source = CardSource::push(pushIdentifier(i));
        cards.addCard(config);
        ids.push_back(cards.cardConfigs().back().id);
        if (isStructured(i)) {
            cards.handlePush(structuredPush(i, 0), false);
            // Every other structured card is linked to a cloud card once it shows its first data,
            // so only the burst's pushes go on.
            if (cloudSync && i % 4 == 0) {
                config.remoteCardId = pushIdentifier(i);
                config.id = ids.back();
                cards.updateCard(config);
            }
        } else
            cards.updateState(ids.back(), CardFetchResult::simple("value " + std::to_string(i)));
    }

    AppNotificationCenter notifications;
    ContentView::PullActions pull;
    pull.refreshAll = [] {
    };
    pull.refreshCard = [](const Uuid &) {
    };
    bench::IdleActionRunner runner;
    // The program makes the list at the window's first show, so making it counts too.
    const auto buildStart = SteadyClock::now();
    SecondTicker ticker;
    SecureURLSession pictureSession;
    ImageLoader images(pictureSession);
    ContentView view(ContentView::Services {
        cards, settings, updater, notifications, pull, {}, nullptr, nullptr, ActionServices { &runner, &scheduler },
        ItemViewServices { .images = &images, .clock = &clock, .scheduler = &scheduler, .ticker = &ticker } });
    view.resize(450, 700);
    view.show();
    QCoreApplication::processEvents();
    const double buildUs = microsecondsSince(buildStart);
    // Every card has its row at once; the tiles near the view follow over the next turns, the
    // others only when scrolled to.
    while (view.rowOrder().size() < static_cast<std::size_t>(cardCount))
        QCoreApplication::processEvents();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    const double allTilesUs = microsecondsSince(buildStart);
    std::size_t builtTiles = 0;
    for (const Uuid &id : view.rowOrder())
        builtTiles += view.cardView(id) != nullptr;
    // The surfaces follow the store as the program wires them.
    const std::map<std::string, AgentMetrics> noMetrics;
    QtDesktopPanelHost desktopHost(ActionServices { &runner, &scheduler }, {}, {});
    DesktopWidgetManager desktop({ desktopHost, defaults, scheduler,
                                   [&cards]() -> const std::vector<CardState> & { return cards.cardStates(); }, {} });
    desktopHost.setManager(&desktop);
    QtNotchPanelHost notchHost({ [&cards]() -> const std::vector<CardState> & { return cards.cardStates(); },
                                 [&noMetrics]() -> const std::map<std::string, AgentMetrics> & { return noMetrics; },
                                 [&clock] { return AgentTime(clock.now()); } });
    NotchPanelManager notch({ notchHost, clock, scheduler, [](const std::string &) {} });
    notchHost.setManager(&notch);
    if (surfaces) {
        for (int i = 0, pinned = 0; i < cardCount && pinned < kNotchCards; i += kSurfaceStride, ++pinned) {
            CardConfig config = cards.cardStates()[static_cast<std::size_t>(i)].config;
            config.showInNotch = true;
            cards.updateCard(config);
        }
        QObject::connect(&cards, &CardManager::cardStatesChanged, &app, [&] {
            desktop.refreshPanels(cards.cardStates());
            notchHost.contentChanged();
        });
        for (int i = 0, shown = 0; i < cardCount && shown < kDesktopPanels; i += kSurfaceStride, ++shown)
            desktop.showPanel(ids[static_cast<std::size_t>(i)]);
        notch.setEnabled(true);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    const long rssAfterBuild = peakRssKiB();

    // The pushes are decoded before the clock runs: what is timed is the card store and the view.
    std::vector<PushData> burst;
    int linkedPushes = 0;
    for (int n = 0; n < pushes; ++n) {
        const int card = n % cardCount;
        if (cloudSync && card % 4 == 0)
            ++linkedPushes;
        if (isStructured(card))
            burst.push_back(structuredPush(card, n / cardCount + 1));
        else
            burst.emplace_back();
    }

    std::vector<double> total, store, ui;
    total.reserve(pushes);
    store.reserve(pushes);
    ui.reserve(pushes);
    for (int n = 0; n < pushes; ++n) {
        const int card = n % cardCount;
        const auto t0 = SteadyClock::now();
        if (isStructured(card))
            cards.handlePush(burst[n], false);
        else
            cards.updateState(ids[card],
                              CardFetchResult::simple("value " + std::to_string(card) + " round " +
                                                      std::to_string(n / cardCount + 1)));
        const auto t1 = SteadyClock::now();
        QCoreApplication::processEvents();
        const auto t2 = SteadyClock::now();
        store.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ui.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        total.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
    }
    const long rssAfterBurst = peakRssKiB();
    const qsizetype widgetsAfter = QApplication::allWidgets().size();
    int forwarded = 0;
    if (cloudSync) {
        // Let the forwards still in flight land, so none is cut off and the count is exact.
        const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
        while (cloudServer.received.load() < linkedPushes && SteadyClock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        forwarded = cloudServer.received.load();
    }

    std::printf("main window: %d cards (%d structured with 4 items%s, %d simple text), %d updates, offscreen\n",
                cardCount, (cardCount + 1) / 2, withActions ? " and 2 card + 3 item actions" : "", cardCount / 2,
                pushes);
    if (withOutside)
        std::printf("  outside items on: every structured card also carries a data: picture, 1,000 lines of code, "
                    "a 3-marker map and a QR code\n");
    if (withFigures)
        std::printf("  figures on: %d cards also carry a timer, a gauge, a 50-row table, a 200-entry log and a "
                    "pipeline\n",
                    (cardCount + 19) / 20);
    std::printf("  first show (first frame, tiles and layout): %.1f ms; list settled: %.1f ms with %zu tiles built\n",
                buildUs / 1000.0, allTilesUs / 1000.0, builtTiles);
    if (cloudSync)
        std::printf("  cloud sync on: %d of %d structured cards linked; %d forwards reached the local API\n",
                    (cardCount + 3) / 4, (cardCount + 1) / 2, forwarded);
    if (surfaces)
        std::printf("  surfaces on: %zu desktop panels, %d cards pinned to the notch (strip %s)\n",
                    desktopHost.windows().size(), kNotchCards, notch.hasPanels() ? "up" : "missing");
    std::printf("  widgets: %lld before the burst, %lld after\n", static_cast<long long>(widgetsBefore),
                static_cast<long long>(widgetsAfter));
    std::printf("main-thread time per update (store + event-loop turn with tile update and paint):\n");
    print("total", statsOf(total));
    print("card store", statsOf(store));
    print("view (event loop)", statsOf(ui));
    std::printf("peak RSS: %.1f MiB at start, %.1f MiB after the first show, %.1f MiB after the burst\n",
                rssAtStart / 1024.0, rssAfterBuild / 1024.0, rssAfterBurst / 1024.0);
    return 0;
}

#include "main_window_bench.moc"
