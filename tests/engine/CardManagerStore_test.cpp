/*
 * Tests CardManager's card list: adding, updating, deleting with undo and a timed purge, and
 * reordering. The fixture's work recorder logs each start and stop of a fetch, timer, file watch
 * or script as "kind:name". Calling work.finishAll completes outstanding first fetches and runs,
 * which is what starts the refresh timers. Defaults count writes of the stored config list, and
 * the secret store shows what a purge removes.
 */
#include "engine/CardManagerFixture.h"

#include "model/Json.h"

using namespace std::chrono_literals;

namespace quillpane {
namespace {

using Calls = std::vector<std::string>;

// An empty subclass that gives the store tests their own suite name.
class CardStoreTest : public CardManagerFixture
{
};

// An http card starts as a "Not loaded" error and is loading. Push and file cards start awaiting a
// push and are not loading. A script card starts loading.
TEST_F(CardStoreTest, AddedCardsStartByTheirSource)
{
    auto manager = makeManager();
    // Drops whatever makeManager recorded, so only the effects of the four adds are compared.
    work.calls.clear();
    int statesChanged = 0;
    QObject::connect(manager.get(), &CardManager::cardStatesChanged, [&] { ++statesChanged; });

    add(*manager, makeCard("H"));
    add(*manager, makeCard("P", CardSource::push("p")));
    add(*manager, makeCard("F", CardSource::pull(PullMode::file)));
    add(*manager, makeCard("S", CardSource::pull(PullMode::script)));

    EXPECT_EQ(names(*manager), (Calls { "H", "P", "F", "S" }));
    EXPECT_EQ(stateNames(*manager), names(*manager));
    EXPECT_EQ(statesChanged, 4);
    const CardState &http = manager->cardStates()[0];
    ASSERT_TRUE(http.result.asError());
    EXPECT_EQ(http.result.asError()->message, "Not loaded");
    EXPECT_EQ(http.result.asError()->errorType, CardErrorType::unknown);
    EXPECT_TRUE(http.isLoading);
    for (int i : { 1, 2 }) {
        EXPECT_TRUE(manager->cardStates()[i].result.isAwaitingPush());
        EXPECT_FALSE(manager->cardStates()[i].isLoading);
    }
    EXPECT_TRUE(manager->cardStates()[3].isLoading);
    // The timers start once the first fetch or run has finished; push cards start nothing.
    EXPECT_EQ(work.calls, (Calls { "fetch:H", "watch:F", "script:S" }));
    // Finishing the first fetch and run starts timers for H and S only. The file card relies on
    // its watch, and the push card needs neither.
    work.finishAll();
    EXPECT_EQ(work.calls, (Calls { "fetch:H", "watch:F", "script:S", "timer:H", "scriptTimer:S" }));
    EXPECT_EQ(defaults.value(CardManager::kConfigsKey)->size(), 4u);
    // All four configs are saved, and adding cards writes no snapshot.
    EXPECT_EQ(snapshots(), 0);
}

// The card is deleted while its first fetch is still outstanding, so finishing that fetch must not
// start a timer.
TEST_F(CardStoreTest, FirstFetchOfACardDeletedMeanwhileStartsNoTimer)
{
    auto manager = makeManager();
    const CardConfig h = makeCard("H");
    add(*manager, h);
    manager->deleteCard(h);
    work.calls.clear();
    work.finishAll();
    EXPECT_EQ(work.calls, Calls {});
}

TEST_F(CardStoreTest, UpdateRestartsByTheNewSourceAndKeepsTheResult)
{
    struct Case
    {
        const char *what;
        CardSource from;
        CardSource to;
        Calls calls;
    };
    // Every switch stops both timers. A file card is unwatched first, a script card's own script
    // timer is stopped before the shared stops, and the new source then starts its watch, timer or
    // script.
    const std::vector<Case> cases {
        { "http to push",
          CardSource::pull(PullMode::http),
          CardSource::push("x"),
          { "stopTimer:C", "stopScriptTimer:C" } },
        { "file renamed",
          CardSource::pull(PullMode::file),
          CardSource::pull(PullMode::file),
          { "stopTimer:C", "stopScriptTimer:C", "watch:C" } },
        { "file to http",
          CardSource::pull(PullMode::file),
          CardSource::pull(PullMode::http),
          { "unwatch:C", "stopTimer:C", "stopScriptTimer:C", "timer:C", "fetch:C" } },
        { "script to push",
          CardSource::pull(PullMode::script),
          CardSource::push("x"),
          { "stopScriptTimer:C", "stopTimer:C", "stopScriptTimer:C" } },
        { "push to script",
          CardSource::push("x"),
          CardSource::pull(PullMode::script),
          { "stopTimer:C", "stopScriptTimer:C", "scriptTimer:C", "script:C" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the stored list so each case's manager starts empty.
        defaults.remove(CardManager::kConfigsKey);
        auto manager = makeManager();
        CardConfig card = makeCard("C", c.from);
        add(*manager, card);
        work.finishAll();
        // The test later checks that this result survives the source change.
        manager->updateState(card.id, CardFetchResult::simple("42"));
        work.calls.clear();

        card.source = c.to;
        card.url = "https://example.com/renamed";
        manager->updateCard(card);

        EXPECT_EQ(work.calls, c.calls);
        EXPECT_EQ(manager->cardConfigs()[0].url, card.url);
        EXPECT_EQ(manager->cardStates()[0].config, card);
        ASSERT_TRUE(manager->cardStates()[0].result.asSimple());
        EXPECT_EQ(manager->cardStates()[0].result.asSimple()->text, "42");
    }
}

// An id the list doesn't hold causes no config write and no work.
TEST_F(CardStoreTest, UpdateOfAnUnknownCardChangesNothing)
{
    auto manager = makeManager();
    add(*manager, makeCard("A"));
    const int writes = defaults.writeCount();
    work.calls.clear();
    manager->updateCard(makeCard("B"));
    EXPECT_EQ(names(*manager), Calls { "A" });
    EXPECT_EQ(defaults.writeCount(), writes);
    EXPECT_EQ(work.calls, Calls {});
}

TEST_F(CardStoreTest, UndoPutsTheCardBackWithItsDataAndSecrets)
{
    auto manager = makeManager();
    CardConfig b = makeCard("B");
    b.authType = AuthType::basic;
    b.basicUsername = "ann";
    b.basicPassword = "pw";
    for (const CardConfig &c : { makeCard("A"), b, makeCard("C") })
        add(*manager, c);
    work.finishAll();
    manager->updateState(b.id, CardFetchResult::simple("old data"));
    const int snapshotsBefore = snapshots();
    work.calls.clear();

    // B sits at index 1. Deleting it stops its timers, while its secrets and data wait for the
    // purge.
    manager->deleteCard(b);
    EXPECT_EQ(names(*manager), (Calls { "A", "C" }));
    EXPECT_EQ(stateNames(*manager), (Calls { "A", "C" }));
    EXPECT_EQ(snapshots(), snapshotsBefore + 1);
    EXPECT_EQ(work.calls, (Calls { "stopTimer:B", "stopScriptTimer:B" }));
    ASSERT_TRUE(manager->deletedCard());
    EXPECT_EQ(manager->deletedCard()->index, 1u);

    // 29 s is still inside the undo window, which the purge test puts at 30 s.
    scheduler.advance(29s);
    EXPECT_TRUE(manager->undoDelete());
    EXPECT_EQ(names(*manager), (Calls { "A", "B", "C" }));
    ASSERT_TRUE(manager->cardStates()[1].result.asSimple());
    EXPECT_EQ(manager->cardStates()[1].result.asSimple()->text, "old data");
    EXPECT_EQ(secret("basic-" + b.id.toString()), "ann:pw");
    // The restored card is fetched again. After a successful undo, a second undo has nothing left
    // to restore.
    EXPECT_EQ(work.calls.back(), "fetch:B");
    EXPECT_FALSE(manager->undoDelete());

    // The cancelled undo window purges nothing later.
    scheduler.advance(60s);
    EXPECT_EQ(secret("basic-" + b.id.toString()), "ann:pw");
    EXPECT_EQ(defaults.value(CardManager::kConfigsKey)->size(), 3u);
}

// Only one deletion can be pending at a time. Deleting B purges the pending C at once, so undo
// brings back B alone.
TEST_F(CardStoreTest, UndoOfTheOnlyCardAndOfAListThatShrank)
{
    auto manager = makeManager();
    const CardConfig a = makeCard("A");
    add(*manager, a);
    manager->deleteCard(a);
    EXPECT_TRUE(manager->cardConfigs().empty());
    EXPECT_TRUE(manager->undoDelete());
    EXPECT_EQ(names(*manager), Calls { "A" });

    const CardConfig b = makeCard("B");
    const CardConfig c = makeCard("C");
    add(*manager, b);
    add(*manager, c);
    manager->deleteCard(c); // index 2
    manager->deleteCard(b); // index 1; C is purged at once
    manager->undoDelete();
    EXPECT_EQ(names(*manager), (Calls { "A", "B" }));
    EXPECT_FALSE(manager->undoDelete());
}

TEST_F(CardStoreTest, PurgeRemovesSecretsCacheEntryAndClientSecret)
{
    auto manager = makeManager();
    CardConfig card = makeCard("O");
    card.authType = AuthType::oauth2;
    card.actionAuth = ActionAuthConfig { AuthType::bearer, std::nullopt, std::nullopt, "act" };
    add(*manager, card);
    manager->updateState(card.id, CardFetchResult::simple("x"));
    // An item left from an earlier kind of authentication goes too.
    secrets.save(keychain::kCredentialsService, "bearer-" + card.id.toString(), "old");
    ASSERT_NE(cache.entry(card.id), nullptr);
    work.calls.clear();

    manager->deleteCard(card);
    // At 29999 ms nothing is purged yet. The next millisecond reaches the 30 s mark.
    scheduler.advance(29999ms);
    EXPECT_EQ(secret("action-bearer-" + card.id.toString()), "act");
    EXPECT_NE(cache.entry(card.id), nullptr);
    scheduler.advance(1ms);

    EXPECT_FALSE(manager->deletedCard());
    EXPECT_EQ(secret("action-bearer-" + card.id.toString()), "<none>");
    EXPECT_EQ(secret("bearer-" + card.id.toString()), "<none>");
    EXPECT_EQ(cache.entry(card.id), nullptr);
    // The purge ends by deleting the OAuth client secret, and from then on undo returns false.
    EXPECT_EQ(work.calls.back(), "deleteClientSecret:O");
    EXPECT_FALSE(manager->undoDelete());
}

TEST_F(CardStoreTest, OvertakenAndQuitTimePendingDeletionsArePurged)
{
    auto manager = makeManager();
    CardConfig a = makeCard("A");
    a.authType = AuthType::bearer;
    a.bearerToken = "tok-a";
    CardConfig b = makeCard("B");
    b.authType = AuthType::bearer;
    b.bearerToken = "tok-b";
    add(*manager, a);
    add(*manager, b);

    manager->deleteCard(a);
    scheduler.advance(20s);
    manager->deleteCard(b);
    // The second deletion purges the first pending one immediately, 20 s into its window.
    EXPECT_EQ(secret("bearer-" + a.id.toString()), "<none>");
    EXPECT_EQ(secret("bearer-" + b.id.toString()), "tok-b");
    // The window restarted with the second deletion.
    scheduler.advance(20s);
    // At 40 s after A's deletion and 20 s after B's, B is still pending. Its window began with its
    // own deletion.
    EXPECT_EQ(manager->deletedCard()->config.name, "B");

    // Quitting purges the pending deletion and writes the cache save immediately, leaving nothing
    // scheduled.
    manager->prepareForQuit();
    EXPECT_FALSE(manager->deletedCard());
    EXPECT_EQ(secret("bearer-" + b.id.toString()), "<none>");
    EXPECT_EQ(scheduler.pendingCount(), 0u); // the cache save was written at once
}

TEST_F(CardStoreTest, DeletingAnUnknownCardDoesNothing)
{
    auto manager = makeManager();
    add(*manager, makeCard("A"));
    // A fresh makeCard has a new id, so this matches no card even though the name is the same.
    manager->deleteCard(makeCard("A"));
    EXPECT_EQ(names(*manager), Calls { "A" });
    EXPECT_FALSE(manager->deletedCard());
}

TEST_F(CardStoreTest, MoveCard)
{
    struct Case
    {
        int from;
        int to;
        Calls order;
    };
    // The target is the insertion index before the card is removed. So 0→2 places A before C,
    // giving B, A, C, and 0→3 moves A to the end. A move to its own place, or an index below 0 or
    // above 3, changes nothing.
    const std::vector<Case> cases {
        { 0, 2, { "B", "A", "C" } },  { 2, 0, { "C", "A", "B" } },  { 0, 3, { "B", "C", "A" } },
        { 1, 1, { "A", "B", "C" } },  { -1, 0, { "A", "B", "C" } }, { 3, 0, { "A", "B", "C" } },
        { 0, -1, { "A", "B", "C" } }, { 0, 4, { "A", "B", "C" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        defaults.remove(CardManager::kConfigsKey);
        auto manager = makeManager();
        for (const char *name : { "A", "B", "C" })
            add(*manager, makeCard(name));
        const int writes = defaults.writeCount();
        const int snapshotsBefore = snapshots();
        manager->moveCard(c.from, c.to);
        EXPECT_EQ(names(*manager), c.order);
        EXPECT_EQ(stateNames(*manager), c.order);
        const bool moved = c.order != Calls { "A", "B", "C" };
        // The list is written and a snapshot made only when the order actually changed.
        EXPECT_EQ(defaults.writeCount(), writes + (moved ? 1 : 0));
        EXPECT_EQ(snapshots(), snapshotsBefore + (moved ? 1 : 0));
        if (moved) {
            EXPECT_EQ((*defaults.value(CardManager::kConfigsKey))[0]["name"], c.order[0]);
        }
    }
}

} // namespace
} // namespace quillpane
