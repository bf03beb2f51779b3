/*
 * Tests the remote push manager: its stored on/off switch, the device token it keeps in the secret
 * store, registration on a system without remote notifications, and turning notification payloads
 * into pushes to a fake card target. handle captures stdout around one payload, and received
 * builds the line every payload logs first. Metric updates, and alerts that carry data, become
 * pushes not marked as coming from the cloud. Anything else is only logged.
 */
#include "cloud/RemotePushManager.h"
#include "engine/SettingsKeys.h"
#include "fakes/FakePushTarget.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeUserDefaults.h"
#include "platform/RemotePushRegistrar.h"
#include "platform/SecretStore.h"
#include "platform/linux/UnavailableRemotePushRegistrar.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;

namespace {

class RemotePushManagerTest : public ::testing::Test
{
protected:
    // Handles the payload and returns the log.
    std::string handle(const char *payload)
    {
        testing::internal::CaptureStdout();
        manager.handleRemoteNotification(Json::parse(payload));
        return testing::internal::GetCapturedStdout();
    }

    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    FakePushTarget cards;
    UnavailableRemotePushRegistrar registrar;
    // Declared last, so the defaults, secrets, target and registrar exist before the manager is
    // built from them.
    RemotePushManager manager { defaults, secrets, cards, registrar };
};

// Every handled payload logs this line first, built from the payload's description, so expected
// logs are this line plus any line for the payload's kind.
std::string received(const char *payload)
{
    return "RemotePush: Received notification: " + json::describe(Json::parse(payload)) + "\n";
}

} // namespace

TEST_F(RemotePushManagerTest, CreationWritesTheSwitchBackAndLoadsTheToken)
{
    // With empty defaults, creating the manager writes the switch back as false.
    ASSERT_TRUE(defaults.contains(settingskeys::kRemotePushEnabled));
    EXPECT_EQ(defaults.value(settingskeys::kRemotePushEnabled), Json(false));
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(manager.deviceToken());

    FakeUserDefaults stored;
    stored.setBool(settingskeys::kRemotePushEnabled, true);
    FakeSecretStore keychain;
    // The token is read from the kRemotePushService service under the "device-token" key.
    keychain.save(keychain::kRemotePushService, "device-token", "ab12");
    RemotePushManager again(stored, keychain, cards, registrar);
    EXPECT_TRUE(again.isEnabled());
    EXPECT_EQ(again.deviceToken(), "ab12");
    again.setEnabled(false);
    // setEnabled writes to the defaults this manager was built with.
    EXPECT_EQ(stored.value(settingskeys::kRemotePushEnabled), Json(false));
}

TEST_F(RemotePushManagerTest, DeviceTokenIsHexStoredOnceAndLoggedShort)
{
    std::vector<std::uint8_t> token(32);
    for (std::size_t i = 0; i < token.size(); ++i)
        token[i] = static_cast<std::uint8_t>(i * 9 + 1);
    testing::internal::CaptureStdout();
    manager.handleDeviceToken(token);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string hex = "010a131c252e374049525b646d767f88919aa3acb5bec7d0d9e2ebf4fd060f18";
    EXPECT_EQ(manager.deviceToken(), hex);
    // Only the first 20 hex characters are logged, followed by "...".
    EXPECT_EQ(log, "RemotePush: APNs token received: " + hex.substr(0, 20) + "...\n");

    testing::internal::CaptureStdout();
    manager.handleDeviceToken({ 0xff, 0x00 });
    testing::internal::GetCapturedStdout();
    // A second token overwrites the same entry, so one item remains, and the zero byte is written
    // as "00".
    EXPECT_EQ(secrets.items.size(), 1u);
    EXPECT_EQ(secrets.items.at({ keychain::kRemotePushService, "device-token" }), "ff00");
    EXPECT_EQ(manager.loadDeviceToken(), "ff00");
}

TEST_F(RemotePushManagerTest, RegistrationIsRefusedOnThisSystem)
{
    testing::internal::CaptureStdout();
    manager.registerForRemoteNotifications();
    // The refusal arrives through the event loop, so the test settles before reading the log, and
    // no token is stored.
    test::settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "RemotePush: Failed to register: Remote notifications are not available on this system\n");
    EXPECT_FALSE(manager.deviceToken());
}

// Items given as JSON text decode to the same list as a JSON array, and both pushes are flagged as
// not from the cloud.
TEST_F(RemotePushManagerTest, ItemsAsTextAndAsArrayGiveTheSameItems)
{
    handle(R"({"type":"metric_update","card":"c","items":"[{\"type\":\"number\",\"value\":1,\"title\":\"A\"}]"})");
    handle(R"({"type":"metric_update","card":"c","items":[{"type":"number","value":1,"title":"A"}]})");
    ASSERT_EQ(cards.pushes.size(), 2u);
    ASSERT_TRUE(cards.pushes[0].items);
    EXPECT_EQ(cards.pushes[0].items, cards.pushes[1].items);
    EXPECT_EQ(cards.pushes[0].items->size(), 1u);
    EXPECT_EQ(cards.fromCloud, (std::vector<bool> { false, false }));
}

// A notification's items share the actions one card may keep, as a local push's do.
TEST_F(RemotePushManagerTest, ItemsShareTheActionsOfOneCard)
{
    // Nine items each carry a full list of kMaxPerList actions. The card-wide cap keeps a full
    // first list and an empty last one, with kMaxPerCard in total.
    Json items = Json::array();
    for (int i = 0; i < 9; ++i) {
        Json actions = Json::array();
        for (std::size_t a = 0; a < CardAction::kMaxPerList; ++a)
            actions.push_back(
                { { "id", "a" + std::to_string(a) }, { "label", "Go" }, { "exec", { { "type", "http" } } } });
        items.push_back({ { "type", "number" }, { "value", i }, { "actions", actions } });
    }
    // The same items are tried once as an array and once as their JSON text.
    for (const Json &list : { items, Json(json::dump(items)) }) {
        cards.pushes.clear();
        handle(json::dump(Json { { "type", "metric_update" }, { "card", "c" }, { "items", list } }).c_str());
        ASSERT_EQ(cards.pushes.size(), 1u);
        ASSERT_TRUE(cards.pushes[0].items);
        const std::vector<PushItem> &kept = *cards.pushes[0].items;
        ASSERT_EQ(kept.size(), 9u);
        std::size_t total = 0;
        for (const PushItem &item : kept)
            total += item.actions ? item.actions->size() : 0;
        EXPECT_EQ(total, CardAction::kMaxPerCard);
        EXPECT_EQ(kept.front().actions->size(), CardAction::kMaxPerList);
        EXPECT_TRUE(kept.back().actions->empty());
    }
}

TEST_F(RemotePushManagerTest, MetricUpdateFields)
{
    struct Case
    {
        const char *payload;
        bool items;
        std::optional<AnyCodable> value;
        std::optional<std::int64_t> columns;
    };
    // Every case pushes, because each has the metric_update type and a string card. Numbers become
    // doubles (5 gives 5.0). Whole-number columns are kept, but 2.5, 1e300 or "2" give none, and a
    // boolean value is not kept.
    const std::vector<Case> cases = {
        // One bad item leaves every item out; the value is used instead.
        { R"({"type":"metric_update","card":"c","items":[{"type":"number","value":1},{"title":"x"}],"value":5})",
          false, AnyCodable(5.0), std::nullopt },
        { R"({"type":"metric_update","card":"c","items":"not json","value":"up"})", false, AnyCodable("up"),
          std::nullopt },
        { R"({"type":"metric_update","card":"c","items":[1,2]})", false, std::nullopt, std::nullopt },
        { R"({"type":"metric_update","card":"c","value":42})", false, AnyCodable(42.0), std::nullopt },
        { R"({"type":"metric_update","card":"c","value":"42"})", false, AnyCodable("42"), std::nullopt },
        { R"({"type":"metric_update","card":"c","value":true,"columns":"2"})", false, std::nullopt, std::nullopt },
        { R"({"type":"metric_update","card":"c","columns":2})", false, std::nullopt, 2 },
        { R"({"type":"metric_update","card":"c","columns":2.5})", false, std::nullopt, std::nullopt },
        { R"({"type":"metric_update","card":"c","columns":1e300})", false, std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        cards.pushes.clear();
        handle(c.payload);
        ASSERT_EQ(cards.pushes.size(), 1u) << c.payload;
        const PushData &p = cards.pushes[0];
        EXPECT_EQ(p.items.has_value(), c.items) << c.payload;
        EXPECT_EQ(p.value, c.value) << c.payload;
        EXPECT_EQ(p.columns, c.columns) << c.payload;
        EXPECT_EQ(p.card, "c");
    }
}

TEST_F(RemotePushManagerTest, ValueTypeNamesTheKindAndTypeTheNotification)
{
    // valueType becomes the push's type, while title and format are copied as they are.
    handle(R"({"type":"metric_update","card":"c","value":3,"valueType":"percent","title":"Load","format":"%"})");
    ASSERT_EQ(cards.pushes.size(), 1u);
    EXPECT_EQ(cards.pushes[0].type, "percent");
    EXPECT_EQ(cards.pushes[0].title, "Load");
    EXPECT_EQ(cards.pushes[0].format, "%");
    EXPECT_FALSE(cards.pushes[0].workspace_id || cards.pushes[0].notification || cards.pushes[0].actions);
}

TEST_F(RemotePushManagerTest, KindsAndTheirLogLines)
{
    struct Case
    {
        const char *payload;
        std::string extraLog;
        std::size_t pushes;
    };
    // An alert pushes only when it has a value or an items key, even a null one. A card that is
    // not a string, or a type that is missing or not a string, adds no line. Types are matched by
    // exact case, so "Metric_Update" is unknown.
    const std::vector<Case> cases = {
        { R"({"type":"alert","card":"c"})", "RemotePush: Alert for card: c\n", 0 },
        { R"({"type":"alert","card":"c","value":1})", "RemotePush: Alert for card: c\n", 1 },
        { R"({"type":"alert","card":"c","items":null})", "RemotePush: Alert for card: c\n", 1 },
        { R"({"type":"alert","card":7,"value":1})", "", 0 },
        { R"({"type":"metric_update","value":1})", "RemotePush: Missing card identifier in payload\n", 0 },
        { R"({"type":"Metric_Update","card":"c"})", "RemotePush: Unknown notification type: Metric_Update\n", 0 },
        { R"({"card":"c","value":1})", "", 0 },
        { R"({"type":1,"card":"c"})", "", 0 },
    };
    for (const auto &c : cases) {
        cards.pushes.clear();
        EXPECT_EQ(handle(c.payload), received(c.payload) + c.extraLog) << c.payload;
        EXPECT_EQ(cards.pushes.size(), c.pushes) << c.payload;
    }
}

TEST_F(RemotePushManagerTest, HandledWhileDisabled)
{
    ASSERT_FALSE(manager.isEnabled());
    handle(R"({"type":"metric_update","card":"c","value":1})");
    // The enabled switch does not gate handling: with it off, the payload is still pushed.
    EXPECT_EQ(cards.pushes.size(), 1u);
}
