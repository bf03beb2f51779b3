/*
 * Tests how CardManager records each card's state, using CardManagerFixture's fake clock,
 * scheduler, state cache, app group store and snapshot counter. StateUpdateTest adds one card
 * before each test. Its tests drive updateState, updateStateWithActions, setLoading and
 * clearCardData, then check the state fields, the number of widget snapshots and the cache
 * entries. The later fixture tests send pushes through handlePush. They check forwarding to a
 * recording cloud pusher, the time window that groups a burst of writes, the rules for merging
 * pushes into a card, and the bounds that cap what one oversized push may keep.
 */
#include "engine/CardManagerFixture.h"

#include "model/CardData.h"
#include "model/CardValue.h"
#include "model/Json.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"

#include <QFileInfo>

#include <algorithm>

using namespace std::chrono_literals;

namespace quillpane {
namespace {

class StateUpdateTest : public CardManagerFixture
{
protected:
    // Each test gets a new manager holding exactly one card, so state() always refers to that
    // card.
    void SetUp() override
    {
        manager = makeManager();
        add(*manager, card);
    }
    // Index 0 is the one card added in SetUp. The revision test deletes and restores that card and
    // relies on it coming back at index 0.
    const CardState &state() const { return manager->cardStates()[0]; }

    // Each fixture instance builds its own card, and makeCard gives each card its own id. That is
    // why a second makeCard("A") counts as an unknown card in the store tests.
    CardConfig card = makeCard("A");
    std::unique_ptr<CardManager> manager;
};

// Timeout is the default error type, so tests that don't care about the kind can still produce an
// error result.
CardFetchResult fail(const std::string &message, CardErrorType type = CardErrorType::timeout)
{
    return CardFetchResult::error(message, type);
}

// With no earlier success, the error becomes the result itself rather than currentError, and the
// card is not marked stale. Each recorded failure still stamps lastUpdated and writes one
// snapshot, but it never creates a cache entry.
TEST_F(StateUpdateTest, FailuresBeforeAnySuccessShowTheErrorItself)
{
    manager->updateState(card.id, fail("first"));
    EXPECT_EQ(snapshots(), 1);
    manager->updateState(card.id, fail("second", CardErrorType::offline));
    ASSERT_TRUE(state().result.asError());
    EXPECT_EQ(state().result.asError()->message, "second");
    EXPECT_FALSE(state().isStale);
    EXPECT_FALSE(state().currentError);
    EXPECT_FALSE(state().cachedResult);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().lastUpdated, clock.now());
    EXPECT_EQ(snapshots(), 2);
    EXPECT_TRUE(cache.entries().empty());
}

TEST_F(StateUpdateTest, EveryChangeGivesTheStateANewRevision)
{
    // The clock stands still: views must still see two results of the same instant apart.
    std::vector<std::uint64_t> seen { state().revision };
    // Fails if the current revision matches any revision seen so far, including the starting one.
    // The streamed text names the step that failed.
    const auto changed = [&](const char *what) {
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), state().revision) == seen.end()) << what;
        seen.push_back(state().revision);
    };
    manager->updateState(card.id, CardFetchResult::simple("1"));
    changed("first result");
    manager->updateState(card.id, CardFetchResult::simple("2"));
    changed("second result at the same time");
    CardConfig renamed = card;
    renamed.name = "B";
    manager->updateCard(renamed);
    changed("configuration");
    manager->clearCardData(card.id);
    changed("cleared");
    // The card is deleted and then restored by undo, and only the restored state is checked. Its
    // revision must differ from every earlier one, including the revision it had before deletion.
    manager->deleteCard(renamed);
    manager->undoDelete();
    changed("restored");
}

// After a success, a later failure keeps "good" as the result and marks it stale. The error moves
// into currentError. lastSuccessfulUpdate stays at the success time, while lastUpdated moves
// forward by the 5 minutes.
TEST_F(StateUpdateTest, FailureAfterASuccessKeepsTheGoodDataStale)
{
    const auto succeededAt = clock.now();
    manager->updateState(card.id, CardFetchResult::simple("good"));
    clock.advance(5min);
    manager->updateState(card.id, fail("down", CardErrorType::serverError));

    ASSERT_TRUE(state().result.asSimple());
    EXPECT_EQ(state().result.asSimple()->text, "good");
    EXPECT_TRUE(state().isStale);
    ASSERT_TRUE(state().currentError);
    EXPECT_EQ(state().currentError->message, "down");
    EXPECT_EQ(state().currentError->type, CardErrorType::serverError);
    EXPECT_EQ(state().lastSuccessfulUpdate, succeededAt);
    EXPECT_EQ(state().lastUpdated, clock.now());

    int changed = 0;
    // The counter connects only now, so the two earlier updates are not counted. The next success
    // must publish exactly one change.
    QObject::connect(manager.get(), &CardManager::cardStatesChanged, [&] { ++changed; });
    // A success of another kind clears both the stale flag and currentError in that one change.
    manager->updateState(card.id, CardFetchResult::structured({}, 2));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(state().result.asStructured());
    EXPECT_FALSE(state().isStale);
    EXPECT_FALSE(state().currentError);
}

// An awaiting-push result keeps the earlier result, stale flag and error. It only clears isLoading
// and stamps lastUpdated.
TEST_F(StateUpdateTest, AwaitingPushOnlyTouchesTheTimeAndLoadingFlag)
{
    manager->updateState(card.id, CardFetchResult::simple("good"));
    manager->updateState(card.id, fail("again"));
    manager->setLoading(card.id, true);
    clock.advance(1min);
    manager->updateState(card.id, CardFetchResult::awaitingPush());
    EXPECT_TRUE(state().result.asSimple());
    EXPECT_TRUE(state().isStale);
    EXPECT_EQ(state().currentError->message, "again");
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().lastUpdated, clock.now());
}

// All four kinds of recorded result write a snapshot, one each: an early error, a success, a later
// error and awaiting-push.
TEST_F(StateUpdateTest, EveryRecordedResultRewritesTheSnapshot)
{
    const std::vector<CardFetchResult> results {
        fail("x"),
        CardFetchResult::simple("good"),
        fail("again"),
        CardFetchResult::awaitingPush(),
    };
    int expected = 0;
    for (const CardFetchResult &result : results) {
        manager->updateState(card.id, result);
        EXPECT_EQ(snapshots(), ++expected);
    }
    // The stale card shows its last good value, marked stale.
    const Json stored = *appGroup.value(WidgetSnapshotWriter::kWidgetCardDataKey);
    // The stored snapshot is an array with one entry per card, and this manager has only one card.
    const Json &entry = stored[0];
    EXPECT_EQ(entry["id"], card.id.toString());
    EXPECT_EQ(entry["simpleValue"], "good");
    EXPECT_EQ(entry["isStale"], true);
}

// A success stores an entry stamped with the current time. The cache save waits until the
// scheduler has run for 1 s.
TEST_F(StateUpdateTest, SuccessesReachTheCacheOnlyWhenPersistingIsOn)
{
    manager->updateState(card.id, CardFetchResult::simple("kept"));
    ASSERT_NE(cache.entry(card.id), nullptr);
    EXPECT_EQ(cache.entry(card.id)->timestamp, clock.now());
    EXPECT_TRUE(cache.hasPendingSave());
    scheduler.advance(1s);
    EXPECT_FALSE(cache.hasPendingSave());

    EXPECT_EQ(snapshots(), 1);
    // With persisting off, the old cache entry stays and no save is queued. The state and the
    // snapshot still take the new value.
    persist = false;
    manager->updateState(card.id, CardFetchResult::simple("not kept"));
    EXPECT_EQ(cache.entry(card.id)->result.asSimple()->text, "kept");
    EXPECT_FALSE(cache.hasPendingSave());
    EXPECT_EQ(state().result.asSimple()->text, "not kept");
    EXPECT_EQ(snapshots(), 2);

    // Clearing removes the entry whatever the setting.
    manager->clearCardData(card.id);
    EXPECT_EQ(cache.entry(card.id), nullptr);
    EXPECT_TRUE(cache.hasPendingSave());
}

// Covers how actions are carried along and what clearCardData resets.
TEST_F(StateUpdateTest, ActionsAndClearing)
{
    CardAction action;
    action.id = "open";
    action.label = "Open";
    manager->updateStateWithActions(card.id, CardFetchResult::simple("a"),
                                    std::vector<CardAction> { action });
    ASSERT_TRUE(state().actions);
    EXPECT_EQ(state().actions->size(), 1u);
    // std::nullopt leaves the earlier action list in place, so one action remains.
    manager->updateStateWithActions(card.id, CardFetchResult::simple("b"), std::nullopt);
    EXPECT_EQ(state().actions->size(), 1u);

    manager->setLoading(card.id, true);
    const auto lastSuccess = state().lastSuccessfulUpdate;
    const int snapshotsBefore = snapshots();
    clock.advance(1min);
    // Clearing resets the result to awaiting-push and drops cachedResult and the stale flag. It
    // stamps lastUpdated, but it keeps lastSuccessfulUpdate, isLoading and the actions, and it
    // writes no snapshot.
    manager->clearCardData(card.id);
    EXPECT_TRUE(state().result.isAwaitingPush());
    EXPECT_FALSE(state().cachedResult);
    EXPECT_FALSE(state().isStale);
    EXPECT_EQ(state().lastUpdated, clock.now());
    EXPECT_EQ(state().lastSuccessfulUpdate, lastSuccess);
    EXPECT_TRUE(state().isLoading);
    EXPECT_EQ(state().actions->size(), 1u);
    EXPECT_EQ(snapshots(), snapshotsBefore);

    // An explicit empty list, unlike std::nullopt, replaces the actions with none.
    manager->updateStateWithActions(card.id, CardFetchResult::simple("c"), std::vector<CardAction> {});
    EXPECT_TRUE(state().actions->empty());
}

// A random id matches no card, so none of the three calls may signal, snapshot or touch the cache.
TEST_F(StateUpdateTest, UnknownCardChangesNothing)
{
    const Uuid other = Uuid::random();
    int changed = 0;
    QObject::connect(manager.get(), &CardManager::cardStatesChanged, [&] { ++changed; });
    manager->updateState(other, CardFetchResult::simple("x"));
    manager->updateStateWithActions(other, CardFetchResult::simple("x"), std::vector<CardAction> {});
    manager->clearCardData(other);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(snapshots(), 0);
    EXPECT_TRUE(cache.entries().empty());
}

// Records each forward as "<remoteCardId> items:<count> columns:<columns>" and reports success at
// once through done. The record is therefore complete as soon as handlePush returns.
class RecordingCloudPusher : public CloudCardPusher
{
public:
    void pushCardData(const std::string &remoteCardId, const std::vector<CardData> &items,
                      std::int64_t columns, Done done) override
    {
        pushed.push_back(remoteCardId + " items:" + std::to_string(items.size()) +
                         " columns:" + std::to_string(columns));
        done(true, {});
    }

    // Tests clear this list between cases.
    std::vector<std::string> pushed;
};

// A push goes on to the cloud card its card is linked to only while signed in, and never back
// to the cloud it came from.
TEST_F(CardManagerFixture, PushesGoOnToTheLinkedCloudCardWhileSignedIn)
{
    RecordingCloudPusher cloud;
    // The fixture is pointed at the recorder before the manager is built.
    cloudPusher = &cloud;
    auto manager = makeManager();
    CardConfig card = makeCard("Feed", CardSource::push("feed"));
    add(*manager, card);

    // Each case sets the three conditions and whether the push should be forwarded.
    struct Case
    {
        const char *name;
        bool linked;
        bool signedIn;
        bool fromCloud;
        bool forwarded;
    };
    int value = 0;
    // Only the first case forwards. Each of the other cases breaks exactly one of the three
    // conditions.
    for (const Case &c : std::vector<Case> { { "linked and signed in", true, true, false, true },
                                             { "signed out", true, false, false, false },
                                             { "from the cloud", true, true, true, false },
                                             { "not linked", false, true, false, false } }) {
        SCOPED_TRACE(c.name);
        // Linking and unlinking go through updateCard, just as a settings change would.
        card.remoteCardId = c.linked ? std::optional<std::string>("remote-1") : std::nullopt;
        manager->updateCard(card);
        loggedIn = c.signedIn;
        cloud.pushed.clear();
        // A new value each time: an identical push goes nowhere.
        const PushData push = PushData::fromJson(
            json::parse(R"({"card":"feed","value":")" + std::to_string(++value) + R"("})"));
        // Captures handlePush's console output and throws it away so it doesn't clutter the test
        // log.
        testing::internal::CaptureStdout();
        manager->handlePush(push, c.fromCloud);
        testing::internal::GetCapturedStdout();
        // A single-value push is forwarded as one item in one column.
        EXPECT_EQ(cloud.pushed,
                  c.forwarded ? std::vector<std::string> { "remote-1 items:1 columns:1" }
                              : std::vector<std::string> {});
        EXPECT_TRUE(manager->state(card.id)->result.asStructured()) << "the card shows the push either way";
    }
}

} // namespace
} // namespace quillpane

namespace quillpane {
namespace {

// A burst of pushes writes neither file per push: within a second nothing is stored, after
// the window both hold the last values, and what came later is written at quit.
TEST_F(CardManagerFixture, PushBurstIsStoredOnceTheWindowEndsAndAtQuit)
{
    auto manager = makeManager();
    const CardConfig card = makeCard("Feed", CardSource::push("feed"));
    add(*manager, card);
    // The push JSON carries only a value. The card key is set on the parsed data afterwards.
    const auto push = [&](int n) {
        PushData data = PushData::fromJson(Json::parse(R"({"value":)" + std::to_string(n) + "}"));
        data.card = "feed";
        manager->handlePush(data, false);
    };
    // The pushed number in the cache file, -1 when there is none.
    const auto cachedValue = [&] {
        cache.flush(); // waits for the writer thread
        CardStateCache reread(scheduler, cache.filePath());
        reread.load();
        const CachedCardState *entry = reread.entry(card.id);
        if (!entry || !entry->result.asStructured())
            return -1.0;
        // Reads the first item's number. A missing entry, a result that isn't structured or a
        // value that isn't a number all give -1.
        const double *number = entry->result.asStructured()->items.at(0).value.getIf<CardValueType::number>();
        return number ? *number : -1.0;
    };
    const auto snapshotValue = [&] {
        const auto stored = appGroup.value(WidgetSnapshotWriter::kWidgetCardDataKey);
        // A JSON null when no snapshot was ever written. Otherwise the value field of the first
        // entry, which the test compares against the string form of the number.
        return stored ? stored->at(0)["value"] : Json();
    };

    int changes = 0;
    QObject::connect(manager.get(), &CardManager::cardStatesChanged, [&] { ++changes; });
    // Fifty pushes 10 ms apart take 500 ms of scheduler time, which is still inside the one-second
    // window.
    for (int n = 1; n <= 50; ++n) {
        push(n);
        scheduler.advance(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(changes, 50) << "one published change per push";
    EXPECT_EQ(appGroup.writeCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(cache.filePath())) << "no save was handed to the writer yet";
    EXPECT_TRUE(cache.hasPendingSave());

    // Another 600 ms brings the total to 1.1 s, past the window. The result is exactly one
    // snapshot write, and a cache file holding 50.
    scheduler.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(appGroup.writeCount(), 1);
    EXPECT_EQ(snapshotValue(), "50");
    EXPECT_EQ(cachedValue(), 50);

    push(51);
    // prepareForQuit writes the pending push 51 to both stores without waiting for the window.
    manager->prepareForQuit();
    EXPECT_EQ(appGroup.writeCount(), 2);
    EXPECT_EQ(snapshotValue(), "51");
    EXPECT_EQ(cachedValue(), 51);
}

// The merge's main rules, each from a fresh card list where two push cards share "feed" and
// the first is linked to a cloud card: only the first is fed; without "columns" the count is
// the smaller of the item count and 3; an identical push changes only the actions.
TEST_F(CardManagerFixture, PushMergeRules)
{
    // Builds a JSON array of n number items. For example, items(2) gives
    // [{"title":"t0","type":"number","value":0},{"title":"t1","type":"number","value":1}].
    const auto items = [](int n) {
        std::string out = "[";
        for (int i = 0; i < n; ++i)
            out += std::string(i ? "," : "") + R"({"title":"t)" + std::to_string(i) + R"(","type":"number","value":)" +
                std::to_string(i) + "}";
        return out + "]";
    };
    // Appended after the items to give a push one action.
    const std::string action = R"(,"actions":[{"id":"a1","label":"Deploy","exec":{"type":"url","url":"https://example.com"}}])";
    struct Case
    {
        const char *name;
        std::vector<std::string> pushes; // the fields after "card"
        std::int64_t columns;
        std::size_t items;
        // Writes of the second push: a new lastUpdated, snapshot, cache save and cloud forward.
        bool secondWrites;
        std::size_t actions;
    };
    // Without "columns", five items give min(5, 3) = 3, two give 2 and none give 0. An explicit 7
    // is kept even though it exceeds both 3 and the item count.
    const std::vector<Case> cases = {
        { "five items", { R"("items":)" + items(5) }, 3, 5, false, 0 },
        { "two items", { R"("items":)" + items(2) }, 2, 2, false, 0 },
        { "no items", { R"("items":[])" }, 0, 0, false, 0 },
        { "columns kept unbounded", { R"("columns":7,"items":)" + items(2) }, 7, 2, false, 0 },
        { "same items again with actions", { R"("items":)" + items(2), R"("items":)" + items(2) + action }, 2, 2, false, 1 },
        { "same items again without actions", { R"("items":)" + items(2) + action, R"("items":)" + items(2) }, 2, 2, false, 0 },
        { "other items", { R"("items":)" + items(2), R"("items":)" + items(3) }, 3, 3, true, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCloudPusher cloud;
        cloudPusher = &cloud;
        loggedIn = true;
        // A separate store gives each case a fresh list of exactly these two cards.
        FakeUserDefaults store; // a card list of the case's own
        auto manager = makeManager(&store);
        CardConfig first = makeCard("First", CardSource::push("feed"));
        first.remoteCardId = "remote-1";
        const CardConfig second = makeCard("Second", CardSource::push("feed"));
        add(*manager, first);
        add(*manager, second);
        const int snapshotsBefore = snapshots();

        testing::internal::CaptureStdout();
        std::optional<std::chrono::system_clock::time_point> firstUpdate;
        int snapshotsAfterFirst = 0;
        for (std::size_t i = 0; i < c.pushes.size(); ++i) {
            // Before the second push, the test records the first push's time and snapshot count
            // and lets the pending cache save run. It then moves the clock 60 s, so any rewrite
            // shows up as a new lastUpdated, a new snapshot or a new pending save.
            if (i == 1) {
                firstUpdate = manager->state(first.id)->lastUpdated;
                snapshotsAfterFirst = snapshots();
                scheduler.advance(CardStateCache::kSaveDelay);
                ASSERT_FALSE(cache.hasPendingSave());
                clock.advance(60s);
            }
            manager->handlePush(PushData::fromJson(json::parse(R"({"card":"feed",)" + c.pushes[i] + "}")), false);
        }
        testing::internal::GetCapturedStdout();

        const CardState &fed = *manager->state(first.id);
        ASSERT_TRUE(fed.result.asStructured());
        EXPECT_EQ(fed.result.asStructured()->columns, c.columns);
        EXPECT_EQ(fed.result.asStructured()->items.size(), c.items);
        EXPECT_EQ(fed.actions ? fed.actions->size() : 0u, c.actions);
        // Both cards share the key "feed", yet only the first takes the push. The second stays
        // awaiting-push.
        EXPECT_TRUE(manager->state(second.id)->result.isAwaitingPush()) << "only the first card is fed";
        // A single push always forwards once and always writes a snapshot.
        if (c.pushes.size() == 1) {
            EXPECT_EQ(cloud.pushed.size(), 1u);
            EXPECT_GT(snapshots(), snapshotsBefore);
            continue;
        }
        // Only "other items" writes again. Repeating the same items changes just the actions, with
        // no new time, snapshot, save or forward.
        EXPECT_EQ(fed.lastUpdated != firstUpdate, c.secondWrites);
        EXPECT_EQ(snapshots() != snapshotsAfterFirst, c.secondWrites);
        EXPECT_EQ(cache.hasPendingSave(), c.secondWrites);
        EXPECT_EQ(cloud.pushed.size(), c.secondWrites ? 2u : 1u);
    }
    // Each case's recorder lived only inside its loop iteration, so the fixture pointer is cleared
    // here.
    cloudPusher = nullptr;
}

// Every road's pushes end here, whether a road read the push's text with its bounds or built
// it from fields of its own: what the card keeps, and so what the cache and the widget
// snapshot store, is bounded here. One push of very large values keeps a few hundred kilobytes.
TEST_F(CardManagerFixture, OnePushKeepsOnlyWhatTheBoundsAllow)
{
    auto manager = makeManager();
    const CardConfig card = makeCard("Big", CardSource::push("big"));
    add(*manager, card);

    // Builds an action with id "a<i>" and an http exec.
    const auto action = [](int i) {
        return CardAction::fromJson(
            Json { { "id", "a" + std::to_string(i) }, { "label", "Go" }, { "exec", { { "type", "http" } } } });
    };
    const auto item = [](const std::string &type, AnyCodable value) {
        PushItem pushed;
        pushed.type = type;
        pushed.value = std::move(value);
        return pushed;
    };
    // 100000 rows and 20000 markers, both far more than kMaxElements.
    AnyCodable::Array rows, markers;
    for (int i = 0; i < 100000; ++i)
        rows.push_back(AnyCodable(AnyCodable::Object { { "text", AnyCodable("row " + std::to_string(i)) } }));
    for (int i = 0; i < 20000; ++i)
        markers.push_back(AnyCodable(AnyCodable::Object { { "lat", AnyCodable(i * 0.001) }, { "lng", AnyCodable(1.0) } }));
    PushData push;
    push.card = "big";
    push.items.emplace();
    // A text value of 4 MiB, which is 4194304 bytes.
    push.items->push_back(item("text", AnyCodable(std::string(4 * 1024 * 1024, 't'))));
    push.items->push_back(item("list", AnyCodable(std::move(rows))));
    push.items->push_back(item("map", AnyCodable(AnyCodable::Object { { "markers", AnyCodable(std::move(markers)) } })));
    // As a WebSocket message carried them before: twenty items of eight actions each.
    for (int i = 0; i < 20; ++i) {
        PushItem withActions = item("text", AnyCodable("v"));
        withActions.actions.emplace();
        for (int a = 0; a < 8; ++a)
            withActions.actions->push_back(action(a));
        push.items->push_back(std::move(withActions));
    }
    manager->handlePush(push, false);

    const auto *result = manager->state(card.id)->result.asStructured();
    ASSERT_TRUE(result);
    // 3 large items plus 20 action items make 23. No item is dropped; only their contents are
    // bounded.
    ASSERT_EQ(result->items.size(), 23u);
    EXPECT_LE(result->items[0].value.get<CardValueType::text>().size(), pushbounds::kMaxTextBytes);
    EXPECT_EQ(result->items[1].value.get<CardValueType::list>().size(), pushbounds::kMaxElements);
    EXPECT_EQ(result->items[2].value.get<CardValueType::map>().markers.size(), pushbounds::kMaxElements);
    std::size_t actions = 0;
    for (const CardData &kept : result->items)
        actions += kept.actions ? kept.actions->size() : 0;
    EXPECT_EQ(actions, CardAction::kMaxPerCard);

    // Flushing both writers makes the file size and the stored snapshot reflect this push. Each
    // must stay under 512 KiB.
    cache.flush();
    snapshot.flush();
    EXPECT_LT(QFileInfo(cache.filePath()).size(), 512 * 1024);
    const auto stored = appGroup.value(WidgetSnapshotWriter::kWidgetCardDataKey);
    ASSERT_TRUE(stored);
    EXPECT_LT(json::dump(*stored).size(), 512u * 1024);
}

} // namespace
} // namespace quillpane
