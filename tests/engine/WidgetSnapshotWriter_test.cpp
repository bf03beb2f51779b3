/*
 * Checks how WidgetSnapshotWriter turns card states into the JSON the widgets read, and when that
 * JSON is stored. build gives one dictionary per state, in input order, with top-level keys chosen
 * by the fetch result and item keys chosen by the value kind. write hands the writer a Builder;
 * the fake scheduler shows requests gathered into a window of about a second, which stores only
 * the latest states under "widgetCardData" and reloads the widgets, while flush stores at once.
 * cardsOf takes cards without copying their items, and a writer with no app group never stores or
 * reloads.
 */
#include "engine/WidgetSnapshotWriter.h"

#include "fakes/FakePlatform.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeUserDefaults.h"
#include "model/CardState.h"
#include "model/Json.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// The 250 ms part shows that lastUpdated is written as fractional seconds: 1704067200250 ms
// becomes 1704067200.25.
const system_clock::time_point kSuccessTime { milliseconds(1704067200250) };

// Each call makes a fresh random id and keeps config.id equal to it; the expected dictionaries
// take their "id" from state.id.
CardState stateNamed(const std::string &name, CardFetchResult result)
{
    CardState state;
    state.id = Uuid::random();
    state.config.id = state.id;
    state.config.name = name;
    state.result = std::move(result);
    return state;
}

CardData item(const std::string &title, CardValue value)
{
    CardData d;
    d.title = title;
    d.setValue(std::move(value));
    return d;
}

} // namespace

TEST(WidgetSnapshot, CardDictionariesFollowTheResult)
{
    CardState failed = stateNamed("Failed", CardFetchResult::error("HTTP 500", CardErrorType::serverError));

    CardData first = item("Status", CardValue::text("All good"));
    first.icon = "checkmark";
    first.color = "green";
    first.emoji = "✅";
    first.rightLabel = "now";
    first.menuBar = true;
    first.menuBarBackground = "#000";
    first.iconColor = "red"; // not part of the snapshot
    // This card also has a current error, yet its expected dictionary has no "error" key: only the
    // item data, isStale and lastUpdated appear.
    CardState stale = stateNamed("Stale", CardFetchResult::structured({ first }, 2));
    stale.isStale = true;
    stale.cachedResult = stale.result;
    stale.currentError = CardState::CurrentError { "timed out", CardErrorType::timeout };
    stale.lastSuccessfulUpdate = kSuccessTime;

    CardState empty = stateNamed("Empty", CardFetchResult::structured({}, 1));
    CardState simple = stateNamed("Simple", CardFetchResult::simple("42 °C"));
    CardState waiting = stateNamed("Waiting", CardFetchResult::awaitingPush());
    waiting.config.hidden = true;

    const Json snapshot = WidgetSnapshotWriter::build({ failed, stale, empty, simple, waiting });
    ASSERT_EQ(snapshot.size(), 5u);

    // A failed result writes only the three common keys plus its error message, with no "items"
    // key.
    EXPECT_EQ(snapshot[0],
              Json({ { "id", failed.id.toString() },
                     { "name", "Failed" },
                     { "isStale", false },
                     { "error", "HTTP 500" } }));

    // Every field set on first except iconColor appears inside the item, and "type" is "text" from
    // the CardValue kind.
    const Json expectedItem = {
        { "title", "Status" },   { "value", "All good" }, { "type", "text" },
        { "icon", "checkmark" }, { "emoji", "✅" },        { "color", "green" },
        { "rightLabel", "now" }, { "menuBar", true },     { "menuBarBackground", "#000" }
    };
    // The first item's title, value, icon and color are repeated at the top level, while emoji,
    // rightLabel and the menu bar keys stay inside the item.
    EXPECT_EQ(snapshot[1],
              Json({ { "id", stale.id.toString() },
                     { "name", "Stale" },
                     { "isStale", true },
                     { "title", "Status" },
                     { "value", "All good" },
                     { "icon", "checkmark" },
                     { "color", "green" },
                     { "items", Json::array({ expectedItem }) },
                     { "lastUpdated", 1704067200.25 } }))
        << snapshot[1].dump();

    // A structured result with no items still writes an empty "items" array, and no top-level
    // title or value.
    EXPECT_EQ(snapshot[2],
              Json({ { "id", empty.id.toString() },
                     { "name", "Empty" },
                     { "isStale", false },
                     { "items", Json::array() } }));
    EXPECT_EQ(snapshot[3]["simpleValue"], "42 °C");
    EXPECT_EQ(snapshot[3]["value"], "42 °C");
    // A card waiting for a push is still written even when hidden, with only the three common
    // keys.
    EXPECT_EQ(snapshot[4],
              Json({ { "id", waiting.id.toString() }, { "name", "Waiting" }, { "isStale", false } }));
}

TEST(WidgetSnapshot, KindSpecificItemKeys)
{
    GaugeData gauge;
    gauge.value = 42;
    gauge.max = 100;
    gauge.unit = "%";
    MetricDeltaData rising;
    rising.current = 10;
    rising.previous = 8;
    MetricDeltaData explicitDelta;
    explicitDelta.current = 10;
    explicitDelta.previous = 20;
    explicitDelta.delta = 3;
    explicitDelta.deltaPercent = 1.5;
    explicitDelta.sparkline = std::vector<double> { 1, 2 };
    ListItemData row;
    row.text = "Row";
    row.subtitle = "sub";
    row.url = "https://example.com";
    LogEntry line;
    line.message = "started";
    line.level = "info";
    line.tag = "boot";
    StatusGroupData group;
    group.services.push_back(StatusGroupItem { "API", ServiceStatus::degraded, "slow", "https://x" });
    TimerData timer;
    timer.target = 1700000000;

    struct Case
    {
        CardValue value;
        Json expected; // the keys after "menuBar"
    };
    // rising sets no delta, so deltaValue is 10 - 8 = 2 and positive; explicitDelta's delta of 3
    // wins over 10 - 20 = -10; an empty MetricDeltaData adds no key. The row's url, the log line's
    // tag and the service's last two fields never appear.
    const std::vector<Case> cases {
        { CardValue::gauge(gauge), { { "gaugeValue", 42.0 }, { "gaugeMax", 100.0 }, { "gaugeUnit", "%" } } },
        { CardValue::metricDelta(rising), { { "deltaValue", 2.0 }, { "deltaPositive", true } } },
        { CardValue::metricDelta(explicitDelta),
          { { "deltaValue", 3.0 },
            { "deltaPercent", 1.5 },
            { "deltaPositive", true },
            { "sparkline", { 1.0, 2.0 } } } },
        { CardValue::metricDelta(MetricDeltaData {}), Json::object() },
        { CardValue::list({ row }), { { "listItems", { { { "text", "Row" }, { "subtitle", "sub" } } } } } },
        { CardValue::list({}), { { "listItems", Json::array() } } },
        { CardValue::log({ line }),
          { { "logEntries", { { { "message", "started" }, { "level", "info" } } } } } },
        { CardValue::statusGroup(group),
          { { "statusServices", { { { "label", "API" }, { "status", "degraded" } } } } } },
        { CardValue::progress(0.5), { { "progressValue", 0.5 } } },
        { CardValue::array({ 1, 2.5 }), { { "arrayValues", { 1.0, 2.5 } } } },
        { CardValue::status("Build failing", StatusLevel::error), { { "statusLevel", "error" } } },
        { CardValue::timer(timer), { { "timerTarget", 1700000000.0 } } },
        { CardValue::number(3), Json::object() },
    };
    // Each case builds a snapshot of one card with one item, checks "type" and "value" against the
    // CardValue, then compares the remaining keys.
    for (const Case &c : cases) {
        const CardData data = item("T", c.value);
        const Json snapshot =
            WidgetSnapshotWriter::build({ stateNamed("C", CardFetchResult::structured({ data }, 1)) });
        Json itemJson = snapshot[0]["items"][0];
        SCOPED_TRACE(itemJson.dump());
        EXPECT_EQ(itemJson["type"], std::string(rawValue(c.value.type())));
        EXPECT_EQ(itemJson["value"], data.formattedValue());
        Json rest = Json::object();
        bool afterMenuBar = false;
        // Keys are taken in the order items() yields them; "menuBar" and every key before it are
        // dropped.
        for (const auto &[key, v] : itemJson.items()) {
            if (afterMenuBar)
                rest[key] = v;
            afterMenuBar = afterMenuBar || key == "menuBar";
        }
        EXPECT_EQ(rest, c.expected);
    }
}

namespace {

// The Builder calls cardsOf only when run, and the lambda owns its moved-in states, so it stays
// valid whenever the writer invokes it.
WidgetSnapshotWriter::Builder statesOf(std::vector<CardState> states)
{
    return [states = std::move(states)] { return WidgetSnapshotWriter::cardsOf(states); };
}

} // namespace

TEST(WidgetSnapshot, WritesOnceASecondWithTheLatestStates)
{
    FakeUserDefaults group;
    FakeWidgetReloader reloader;
    FakeScheduler scheduler;
    WidgetSnapshotWriter writer(&group, reloader, scheduler);

    // A stream of requests, one every 100 ms: the first opens the window, the rest join it.
    for (int i = 1; i <= 15; ++i) {
        writer.write(statesOf({ stateNamed("A", CardFetchResult::simple(std::to_string(i))) }));
        scheduler.advance(milliseconds(100));
        // Requests came at 0, 100, ... 800 ms and the clock now reads 900 ms, so the window opened
        // by the first request has not ended.
        if (i == 9) {
            EXPECT_EQ(group.writeCount(), 0) << "nothing before the window ends";
        }
        // At 1000 ms the window ends and stores the tenth request, made at 900 ms, so a steady
        // stream of requests is not put off indefinitely.
        if (i == 10) {
            EXPECT_EQ(group.writeCount(), 1) << "a stream of results is not held back";
            EXPECT_EQ(reloader.reloads, 1);
            EXPECT_EQ(group.value("widgetCardData")->at(0)["value"], "10");
        }
    }
    // Requests 11 to 15 opened a second window, and exactly one more write stores the fifteenth.
    scheduler.advance(seconds(5));
    EXPECT_EQ(group.writeCount(), 2);
    EXPECT_EQ(group.value("widgetCardData")->at(0)["value"], "15") << "the last request is stored";

    // No cards: an empty array, and the widgets still reload.
    writer.write(statesOf({}));
    // flush stores the empty array and reloads at once, and the pending write does not run again
    // later.
    writer.flush();
    EXPECT_EQ(group.value("widgetCardData"), Json::array());
    EXPECT_EQ(reloader.reloads, 3);
    scheduler.advance(seconds(2));
    EXPECT_EQ(group.writeCount(), 3) << "a flushed write does not run again";
    EXPECT_EQ(group.builtWriteCount(), 3) << "every snapshot is made where the app group writes its file";
}

// The main thread only takes the cards: their results are shared, not copied.
TEST(WidgetSnapshot, TakingTheCardsCopiesNoItem)
{
    const CardState state = stateNamed("A", CardFetchResult::structured({ item("T", CardValue::text("v")) }, 1));
    const std::vector<WidgetSnapshotWriter::Card> cards = WidgetSnapshotWriter::cardsOf({ state });
    ASSERT_EQ(cards.size(), 1u);
    // Equal addresses show that both results point at one shared item vector.
    EXPECT_EQ(&cards[0].result.asStructured()->items, &state.result.asStructured()->items);
}

TEST(WidgetSnapshot, NoAppGroupWritesNothing)
{
    FakeWidgetReloader reloader;
    FakeScheduler scheduler;
    // With a null app group, neither the window nor flush stores or reloads, and no write stays
    // pending.
    WidgetSnapshotWriter writer(nullptr, reloader, scheduler);
    writer.write(statesOf({ stateNamed("A", CardFetchResult::simple("1")) }));
    scheduler.advance(seconds(2));
    writer.flush();
    EXPECT_EQ(reloader.reloads, 0);
    EXPECT_FALSE(writer.hasPendingWrite());
}
