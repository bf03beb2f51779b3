/*
 * Tests how the realtime manager turns one changed database row into a push to the card store and
 * an optional desktop notification. A recording target and poster both write into one shared
 * Recorder, so the order of push and notification can be checked. Each case goes through handle:
 * it captures stdout, passes the change in, and settles the event loop so a notification posted
 * later still lands before the log is read. The cases cover workspace filtering, rows dropped
 * without a word, payload shapes, item and column coercion, cards with cloud sync off or unknown,
 * and notifications that cannot be decoded.
 */
#include "cloud/SupabaseRealtimeManager.h"
#include "fakes/FakePushTarget.h"
#include "model/records/PushNotification.h"
#include "platform/PushNotificationPoster.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// Pushes and notifications in the order they happen.
struct Recorder
{
    // Holds entries such as "push cpu" or "notification Build" in call order.
    std::vector<std::string> events;
};

// Records each push before delegating to FakePushTarget, which keeps the push and its cloud flag
// for the tests to read.
class RecordingTarget : public FakePushTarget
{
public:
    explicit RecordingTarget(Recorder &recorder)
        : m_recorder(recorder)
    {
    }
    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override
    {
        m_recorder.events.push_back("push " + data.card);
        return FakePushTarget::handlePush(data, suppressCloudForward);
    }

private:
    // Held by reference, so the Recorder must outlive the target; the fixture declares it first.
    Recorder &m_recorder;
};

class RecordingPoster : public PushNotificationPoster
{
public:
    explicit RecordingPoster(Recorder &recorder)
        : m_recorder(recorder)
    {
    }
    // Keeps the whole notification for field checks and logs only its title in the shared order.
    void post(const PushNotification &notification) override
    {
        posted.push_back(notification);
        m_recorder.events.push_back("notification " + notification.title);
    }
    std::vector<PushNotification> posted;

private:
    Recorder &m_recorder;
};

// The card's name and push identifier are the same string, and it matches card_id in the rows.
CardConfig pushCard(const std::string &identifier, bool cloudSync = true)
{
    CardConfig c;
    c.name = identifier;
    c.source = CardSource::push(identifier);
    c.cloudSyncEnabled = cloudSync;
    return c;
}

// Builds an insert by default and leaves the old record empty.
RealtimeChangeEvent row(Json values, RealtimeChangeEvent::Type type = RealtimeChangeEvent::Type::insert)
{
    RealtimeChangeEvent e;
    e.type = type;
    e.record = std::move(values);
    return e;
}

// One valid item, plus a notification with both the title and body that decoding requires.
const Json kItems = Json::parse(R"([{"type":"number","value":1,"title":"A"}])");
const Json kNotification = Json::parse(R"({"title":"Build","body":"done"})");

class RealtimeRowHandling : public ::testing::Test
{
protected:
    RealtimeRowHandling()
    {
        // "cpu" has cloud sync on and "quiet" has it off; the manager looks both up through the
        // target.
        cards.configs = { pushCard("cpu"), pushCard("quiet", false) };
    }

    // Handles the change, lets the posted notification through and returns the log.
    std::string handle(const RealtimeChangeEvent &event)
    {
        testing::internal::CaptureStdout();
        manager.handleCardDataChange(event);
        // The notification is posted after handleCardDataChange returns, so the loop must run
        // before the log is complete.
        test::settle();
        return testing::internal::GetCapturedStdout();
    }

    Recorder recorder;
    RecordingTarget cards { recorder };
    RecordingPoster poster { recorder };
    // Declared last, so the recorder, target and poster exist when the manager is built.
    SupabaseRealtimeManager manager { cards, poster };
};

} // namespace

TEST_F(RealtimeRowHandling, WorkspaceFilter)
{
    struct Case
    {
        std::optional<std::string> current;
        std::optional<Json> rowWorkspace;
        bool applied;
    };
    // A row is dropped only when both workspace ids are non-empty strings and they differ. For
    // example, current "w1" with row "w2" is dropped, while a missing, empty or numeric row id
    // passes, and so does a missing or empty current id.
    const std::vector<Case> cases = {
        { "w1", Json("w1"), true },
        { "w1", Json("w2"), false },
        { "w1", std::nullopt, true },
        { "w1", Json(""), true },
        { "w1", Json(7), true }, // not a string: passes, and is not passed on
        { std::nullopt, Json("w2"), true },
        { "", Json("w2"), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rowWorkspace ? c.rowWorkspace->dump() : "absent");
        // The current workspace is set again in each case and pushes are cleared, so cases do not
        // affect one another.
        manager.setCurrentWorkspaceId(c.current);
        cards.pushes.clear();
        Json values = { { "card_id", "cpu" }, { "payload", { { "items", kItems } } } };
        if (c.rowWorkspace)
            values["workspace_id"] = *c.rowWorkspace;
        const std::string log = handle(row(values));
        ASSERT_EQ(cards.pushes.size(), c.applied ? 1u : 0u);
        if (!c.applied) {
            // A filtered row leaves no log line at all.
            EXPECT_EQ(log, "");
            continue;
        }
        // The row's workspace goes on to the push only when it is a string: 7 becomes nothing,
        // while "" is passed on as "".
        const std::optional<std::string> expected =
            c.rowWorkspace && c.rowWorkspace->is_string() ? std::optional(c.rowWorkspace->get<std::string>())
                                                          : std::nullopt;
        EXPECT_EQ(cards.pushes[0].workspace_id, expected);
    }
}

TEST_F(RealtimeRowHandling, ChangesThatAreDroppedSilently)
{
    const Json good = { { "card_id", "cpu" }, { "payload", { { "items", kItems } } } };
    RealtimeChangeEvent deletion = row(Json::object(), RealtimeChangeEvent::Type::deletion);
    // The old record is a valid row, so the drop comes from the deletion type and not from missing
    // data.
    deletion.oldRecord = good;
    const std::vector<RealtimeChangeEvent> cases = {
        deletion,
        row(Json::object()),
        row(Json::object(), RealtimeChangeEvent::Type::update),
        row({ { "card_id", 42 }, { "payload", { { "items", kItems } } } }),
        row({ { "payload", { { "items", kItems } } } }),
        row({ { "card_id", "cpu" } }),
    };
    // Pushes are not cleared between cases, so the empty checks also show that no earlier case
    // pushed.
    for (const auto &event : cases) {
        EXPECT_EQ(handle(event), "") << event.record.dump();
        EXPECT_TRUE(cards.pushes.empty());
        EXPECT_TRUE(poster.posted.empty());
    }
}

TEST_F(RealtimeRowHandling, AppliesAnUpdateFromTheCloudThenNotifies)
{
    Json payload = { { "items", kItems }, { "columns", 2 }, { "notification", kNotification },
                     { "actions", Json::parse(R"([{"id":"a","label":"Go","exec":{"type":"http","url":"https://x"}}])") } };
    // The unknown top-level "extra" field is ignored.
    const std::string log = handle(row({ { "card_id", "cpu" }, { "payload", payload }, { "extra", 1 } },
                                       RealtimeChangeEvent::Type::update));
    ASSERT_EQ(cards.pushes.size(), 1u);
    // The push is flagged as coming from the cloud.
    EXPECT_EQ(cards.fromCloud, std::vector<bool> { true });
    const PushData &p = cards.pushes[0];
    EXPECT_EQ(p.card, "cpu");
    ASSERT_TRUE(p.items);
    EXPECT_EQ(p.items->size(), 1u);
    EXPECT_EQ(p.columns, 2);
    ASSERT_TRUE(p.actions);
    EXPECT_EQ(p.actions->at(0).label, "Go");
    // Fields the payload does not contain stay unset on the push.
    EXPECT_FALSE(p.value || p.title || p.type || p.format || p.menuBar || p.menuBarBackground);
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "push cpu", "notification Build" }));
    EXPECT_EQ(log, "SupabaseRealtime: Received update for card 'cpu'\n"
                   "SupabaseRealtime: Sending notification for 'cpu' — \"Build\"\n");
}

TEST_F(RealtimeRowHandling, NotificationIsPostedLater)
{
    testing::internal::CaptureStdout();
    manager.handleCardDataChange(
        row({ { "card_id", "cpu" }, { "payload", { { "items", kItems }, { "notification", kNotification } } } }));
    EXPECT_EQ(cards.pushes.size(), 1u);
    // Right after the call returns, the push is done but the notification is still queued.
    EXPECT_TRUE(poster.posted.empty()); // not waited for
    EXPECT_TRUE(test::waitUntil([&] { return poster.posted.size() == 1; }));
    testing::internal::GetCapturedStdout();
}

TEST_F(RealtimeRowHandling, CardsWithCloudSyncOffAndUnknownCards)
{
    const Json payload = { { "items", kItems }, { "notification", kNotification } };
    // A card with cloud sync off gets one skip line, no push and no notification.
    EXPECT_EQ(handle(row({ { "card_id", "quiet" }, { "payload", payload } })),
              "SupabaseRealtime: Skipping update for 'quiet' - cloud sync disabled\n");
    EXPECT_TRUE(recorder.events.empty());

    // No such card: the store finds none either, and the notification still goes out.
    EXPECT_EQ(handle(row({ { "card_id", "nobody" }, { "payload", payload } })),
              "SupabaseRealtime: Received update for card 'nobody'\n"
              "SupabaseRealtime: Sending notification for 'nobody' — \"Build\"\n");
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "push nobody", "notification Build" }));
}

TEST_F(RealtimeRowHandling, PayloadForms)
{
    struct Case
    {
        Json payload;
        std::size_t pushes;
        std::string log;
    };
    const std::string received = "SupabaseRealtime: Received update for card 'cpu'\n";
    const std::string noNotification = "SupabaseRealtime: ℹ️ No notification field in payload for 'cpu'\n";
    // A payload given as a JSON string is parsed first, so the first case, an object in text,
    // pushes and logs the missing notification. An array in text, text that is not JSON, truncated
    // text, a number, null or an empty array push nothing and log only the received line.
    const std::vector<Case> cases = {
        { Json(R"({"items":[{"type":"text","value":"x"}]})"), 1, received + noNotification },
        { Json(R"([{"type":"text","value":"x"}])"), 0, received },
        { Json("not json"), 0, received },
        { Json(R"({"items":)"), 0, received },
        { Json(5), 0, received },
        { Json(nullptr), 0, received },
        { Json::array(), 0, received },
    };
    for (const auto &c : cases) {
        cards.pushes.clear();
        EXPECT_EQ(handle(row({ { "card_id", "cpu" }, { "payload", c.payload } })), c.log) << c.payload.dump();
        EXPECT_EQ(cards.pushes.size(), c.pushes) << c.payload.dump();
    }
}

TEST_F(RealtimeRowHandling, ItemsAndColumns)
{
    struct Case
    {
        Json payload;
        bool pushed;
        std::optional<std::int64_t> columns;
    };
    // The second item has neither type nor value, which is enough to reject the whole list.
    const Json badItems = Json::parse(R"([{"type":"number","value":1},{"title":"no type or value"}])");
    // Float columns are truncated toward zero (2.9 gives 2, -2.9 gives -2). Values outside the
    // 64-bit signed range, strings and booleans give no columns but still push. Bad items, items
    // given as text, or no items at all mean no push.
    const std::vector<Case> cases = {
        { { { "items", kItems }, { "columns", 2.9 } }, true, 2 },
        { { { "items", kItems }, { "columns", -2.9 } }, true, -2 },
        { { { "items", kItems }, { "columns", 1e300 } }, true, std::nullopt },
        { { { "items", kItems }, { "columns", -1e300 } }, true, std::nullopt },
        { { { "items", kItems }, { "columns", 18446744073709551615ULL } }, true, std::nullopt },
        { { { "items", kItems }, { "columns", "2" } }, true, std::nullopt },
        { { { "items", kItems }, { "columns", true } }, true, std::nullopt },
        { { { "items", badItems }, { "notification", kNotification } }, false, std::nullopt },
        { { { "items", kItems.dump() } }, false, std::nullopt },
        { { { "columns", 3 }, { "notification", kNotification } }, false, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.payload.dump());
        cards.pushes.clear();
        poster.posted.clear();
        handle(row({ { "card_id", "cpu" }, { "payload", c.payload } }));
        ASSERT_EQ(cards.pushes.size(), c.pushed ? 1u : 0u);
        if (c.pushed) {
            EXPECT_EQ(cards.pushes[0].columns, c.columns);
        }
        // A notification goes out whether or not the card was touched.
        EXPECT_EQ(poster.posted.size(), c.payload.contains("notification") ? 1u : 0u);
    }
}

TEST_F(RealtimeRowHandling, NotificationProblemsAreLoggedAndThePushGoesAhead)
{
    struct Case
    {
        Json notification;
        std::string line;
    };
    // A notification missing its body or its title fails to decode. A non-object is logged with
    // its JSON dump. The 1000-character string dumps to 1002 characters with quotes, and only the
    // first 120 (the opening quote and 119 x) are printed, followed by an ellipsis.
    const std::vector<Case> cases = {
        { Json::parse(R"({"title":"T"})"), "SupabaseRealtime: ⚠️ Failed to decode notification for 'cpu'\n" },
        { Json::parse(R"({"body":"B"})"), "SupabaseRealtime: ⚠️ Failed to decode notification for 'cpu'\n" },
        { Json("hello"), "SupabaseRealtime: ⚠️ Notification for 'cpu' is not an object — type: \"hello\"\n" },
        { Json(std::string(1000, 'x')),
          "SupabaseRealtime: ⚠️ Notification for 'cpu' is not an object — type: \"" + std::string(119, 'x') + "…\n" },
    };
    for (const auto &c : cases) {
        cards.pushes.clear();
        const std::string log =
            handle(row({ { "card_id", "cpu" }, { "payload", { { "items", kItems }, { "notification", c.notification } } } }));
        EXPECT_EQ(log, "SupabaseRealtime: Received update for card 'cpu'\n" + c.line);
        // However the notification fails, the push still goes ahead and nothing is posted.
        EXPECT_EQ(cards.pushes.size(), 1u);
        EXPECT_TRUE(poster.posted.empty());
    }
}
