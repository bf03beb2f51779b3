/*
 * Covers script cards and the bundled default and sample cards through the pull engine fixture.
 * Shell scripts are written inline, run by the engine, and their printed JSON becomes the card's
 * result. The tests use the fixture's fake scheduler and clock to drive script timers and refresh
 * order, its temporary home for the files scripts touch, and its defaults store for the one-time
 * install flag. Sample-card tests point the engine at an address where nothing listens, and one
 * standalone test reads the shipped sample documents through the response reader HTTP cards use.
 */
#include "PullEngineFixture.h"

#include "engine/HTTPPull.h"
#include "model/ValueText.h"
#include "support/ItemTitles.h"

#include <QFileInfo>

namespace quillpane {
namespace {

using test::titles;

class CardPullScriptTest : public PullEngineFixture
{
protected:
    // A new manager for each test; tests that change defaults or services rebuild it.
    void SetUp() override { makeManager(); }
};

TEST_F(CardPullScriptTest, ScriptCardRunsOnItsInterval)
{
    // The counter file gets one line per run, so its line count is the number of runs so far and
    // its size is two bytes per run.
    const QString counter = home.path() + "/runs";
    // The script appends a line, counts lines with wc (tr removes any padding spaces), and prints
    // that count as a number item. The 60 is the script refresh interval in seconds.
    CardConfig card =
        scriptCard("Counter",
                   "echo x >> '" + counter.toStdString() +
                       "'\n"
                       "n=$(wc -l < '" +
                       counter.toStdString() +
                       "' | tr -d ' ')\n"
                       "printf '{\"items\":[{\"title\":\"Runs\",\"type\":\"number\",\"value\":%s}]}' \"$n\"",
                   60);
    manager->addCard(card);
    ASSERT_TRUE(settled(card.id));
    // Reads the first item's shown value, or "-" while the result is not structured.
    const auto runs = [&] {
        const auto *s = state(card.id).result.asStructured();
        return s ? displayText(s->items.at(0).value) : std::string("-");
    };
    EXPECT_EQ(runs(), "1");
    EXPECT_EQ(engine->scriptTimerInterval(card.id), std::chrono::seconds(60));

    // Advancing the fake scheduler by the full interval fires the script timer once.
    ASSERT_TRUE(refreshed(card.id, [&] { scheduler.advance(std::chrono::seconds(60)); }));
    EXPECT_EQ(runs(), "2");
    scheduler.advance(std::chrono::seconds(59));
    QCoreApplication::processEvents();
    // Two runs leave "x\n" twice, which is 4 bytes; a third run within these 59 seconds would make
    // it 6.
    EXPECT_EQ(QFile(counter).size(), 4) << "no run before the next minute";
}

TEST_F(CardPullScriptTest, ScriptFailuresAndMissingPath)
{
    // Exit status 3 with text on stderr. A failing script maps to a server error whose message
    // starts with "Script error: ".
    CardConfig failing = scriptCard("Failing", "echo oops >&2; exit 3");
    manager->addCard(failing);
    ASSERT_TRUE(settled(failing.id));
    const auto *error = state(failing.id).result.asError();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorType, CardErrorType::serverError);
    EXPECT_EQ(error->message.rfind("Script error: ", 0), 0u) << error->message;
    EXPECT_FALSE(engine->hasScriptTimer(failing.id)) << "no interval, no timer";

    // As an imported script card is: without a path, or with an empty one.
    for (const std::optional<std::string> &path :
         { std::optional<std::string>(), std::optional<std::string>("") }) {
        // The card has an interval but no usable path, so it fails at once with the editor hint
        // instead of running anything.
        CardConfig noPath = scriptCard("NoPath", "true", 60);
        noPath.scriptPath = path;
        manager->addCard(noPath);
        ASSERT_TRUE(settled(noPath.id));
        EXPECT_EQ(state(noPath.id).result.toJson(),
                  CardFetchResult::error("No script selected \u2014 choose one in the card's editor",
                                         CardErrorType::invalidURL)
                      .toJson());
    }
}

TEST_F(CardPullScriptTest, RefreshAllGoesCardByCardInListOrder)
{
    // Cards in the order their refresh recorded a result.
    std::vector<std::string> finished;
    // Records each card name the first time a state change shows its lastUpdated equal to the fake
    // clock's current time, which gives the order in which refreshes finished.
    QObject::connect(manager.get(), &CardManager::cardStatesChanged, [&] {
        for (const CardState &s : manager->cardStates()) {
            if (s.lastUpdated == clock.now() &&
                std::find(finished.begin(), finished.end(), s.config.name) == finished.end())
                finished.push_back(s.config.name);
        }
    });
    CardConfig push;
    push.id = Uuid::random();
    push.name = "Push";
    push.source = CardSource::push("feed");
    // The HTTP reply is held for 300 ms, so a parallel refresh would let the script finish first
    // and reverse the recorded order.
    reply = [](const FixtureRequest &) {
        FixtureResponse r = FixtureResponse::text(200, "slow");
        r.delayMs = 300;
        return r;
    };
    CardConfig http = httpCard("Http");
    CardConfig script = scriptCard("Script", "echo done");
    manager->addCard(push);
    manager->addCard(http);
    manager->addCard(script);
    ASSERT_TRUE(settled(http.id) && settled(script.id));
    // Drops what the initial loads recorded; only the refreshAll pass below matters.
    finished.clear();

    bool done = false;
    // Moving the clock gives the refreshed results a new timestamp, distinct from that of the
    // initial loads.
    clock.advance(std::chrono::seconds(5));
    manager->refreshAll([&] { done = true; });
    EXPECT_TRUE(state(http.id).isLoading);
    // Checked right after refreshAll returns: the HTTP card is loading while the script has not
    // started, so cards run one after another.
    EXPECT_FALSE(state(script.id).isLoading) << "the script waits for the fetch before it";
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(finished, (std::vector<std::string> { "Http", "Script" }));
    // The push card has no pull to run, so refreshAll never gives it a lastUpdated.
    EXPECT_FALSE(state(push.id).lastUpdated);

    bool unknownDone = false;
    // An unknown id still calls the completion, synchronously, since the next line checks it.
    manager->refreshCard(Uuid::random(), [&] { unknownDone = true; });
    EXPECT_TRUE(unknownDone);
}

TEST_F(CardPullScriptTest, DefaultCardsInstallOnceAndRestoreTheirScripts)
{
    // Removing the installed flag makes the next manager behave as on a first launch.
    defaults.remove(DefaultCards::kInstalledKey);
    makeManager();
    ASSERT_EQ(manager->cardConfigs().size(), 2u);
    const CardConfig disk = manager->cardConfigs()[0];
    const CardConfig system = manager->cardConfigs()[1];
    EXPECT_EQ(disk.name, "Disk");
    EXPECT_EQ(disk.scriptRefreshInterval, 60);
    EXPECT_EQ(system.name, "System");
    EXPECT_EQ(system.scriptRefreshInterval, 30);
    EXPECT_EQ(disk.refreshInterval, 60);
    EXPECT_TRUE(disk.cloudSyncEnabled);
    EXPECT_TRUE(defaults.boolValue(DefaultCards::kInstalledKey));
    // The script file is written under the scripts folder of the temporary home.
    const QString diskPath = QString::fromStdString(*disk.scriptPath);
    EXPECT_EQ(diskPath, home.path() + "/scripts/default-disk.sh");
    // Masking with 0x7077 keeps Qt's owner, group and other bits and drops the user bits; 0x7055
    // is owner rwx with group and other r-x, that is 0755.
    EXPECT_EQ(int(QFileInfo(diskPath).permissions() & 0x7077), 0x7055) << "0755";

    // Both scripts print four items in two columns that the script reading understands.
    ASSERT_TRUE(settled(disk.id));
    ASSERT_TRUE(settled(system.id));
    for (const Uuid &id : { disk.id, system.id }) {
        const auto *items = state(id).result.asStructured();
        ASSERT_NE(items, nullptr) << state(id).result.toJson().dump();
        EXPECT_EQ(items->columns, 2);
        EXPECT_EQ(items->items.size(), 4u);
    }
    EXPECT_EQ(titles(state(disk.id).result), (std::vector<std::string> { "Used", "Free", "Total", "Usage" }));
    EXPECT_EQ(titles(state(system.id).result),
              (std::vector<std::string> { "CPU", "Memory", "Load", "Free Mem" }));

    // The next start adds nothing but rewrites an edited script.
    QFile edited(diskPath);
    // The bundled disk script is overwritten on disk to see what a restart does with it.
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("#!/bin/sh\necho edited\n");
    edited.close();
    // The flag is now set, so the restart adds no cards, yet it writes the built-in script text
    // back over the edit.
    makeManager();
    EXPECT_EQ(manager->cardConfigs().size(), 2u);
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    EXPECT_EQ(edited.readAll(), DefaultCards::scriptText(DefaultCards::kDiskScript));
}

TEST_F(CardPullScriptTest, SampleCardsAddScriptsAndSixHttpCardsEachTime)
{
    // Nothing listens there: the samples fail fast instead of reaching the network.
    const std::string base = "http://127.0.0.1:" + std::to_string(test::freePort()) + "/samples/";
    // Services are adjusted before the manager is built, so the samples get the unreachable base
    // address.
    adjustServices = [&](CardPullEngine::Services &services) { services.samplesBaseURL = base; };
    makeManager();
    // Two presses: each adds both script cards and all six samples again, with no deduplication by
    // name.
    for (int press = 0; press < 2; ++press) {
        manager->addDefaultScriptCards();
        manager->loadSampleCards();
    }
    std::vector<std::string> names;
    for (const CardConfig &c : manager->cardConfigs())
        names.push_back(c.name);
    const std::vector<std::string> once { "Disk",       "System",       "DevOps",     "SaaS Metrics",
                                          "E-commerce", "Social Media", "Smart Home", "AI Agent" };
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(names, twice);
    // Indices 2 and 10 are the DevOps card from each press, and they get different ids.
    EXPECT_NE(manager->cardConfigs()[2].id, manager->cardConfigs()[10].id);
    EXPECT_EQ(manager->cardConfigs()[3].jsonPathColumns, 3);
    // Index 7 is the sixth sample, whose URL is the base followed by "6.json".
    EXPECT_EQ(manager->cardConfigs()[7].url, base + "6.json");
    for (const CardConfig &c : manager->cardConfigs())
        ASSERT_TRUE(settled(c.id)) << c.name;
}

TEST_F(CardPullScriptTest, WithoutASamplesAddressOnlyTheScriptCardsAreAdded)
{
    // The fixture builds the engine without a samples address, as a build without one.
    manager->addDefaultScriptCards();
    manager->loadSampleCards();
    std::vector<std::string> names;
    for (const CardConfig &c : manager->cardConfigs())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string> { "Disk", "System" }));
    // An empty base and a bare slash both count as no address, so no sample cards are produced.
    EXPECT_TRUE(DefaultCards::sampleCards("").empty());
    EXPECT_TRUE(DefaultCards::sampleCards("/").empty());
    const auto samples = DefaultCards::sampleCards("https://example.org/samples/");
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples[5].url, "https://example.org/samples/6.json");
}

TEST(SampleDocumentsTest, EachDocumentIsCardDataForItsCard)
{
    // The base only forms the card URLs, which go unused here; each document is read from the
    // shared samples folder by its one-based index.
    const auto cards = DefaultCards::sampleCards("https://example.org");
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(cards[i].name);
        QFile file(QStringLiteral(QUILLPANE_TEST_DATA "/../../share/samples/%1.json").arg(i + 1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        HTTPURLResponse ok;
        ok.statusCode = 200;
        // The document goes straight into the response reader with a 200 status, without any
        // network access.
        const HTTPPull::Outcome outcome = HTTPPull::readResponse(cards[i], file.readAll(), ok);
        const auto *items = outcome.result.asStructured();
        ASSERT_NE(items, nullptr) << outcome.result.toJson().dump();
        // Each sample's column count must match its card config, and each document must give at
        // least three items.
        EXPECT_EQ(items->columns, cards[i].jsonPathColumns);
        EXPECT_GE(items->items.size(), 3u);
    }
}

} // namespace
} // namespace quillpane
