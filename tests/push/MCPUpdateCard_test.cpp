/*
 * Tests the update_card tool through a fixture whose SetUp adds the push card "Build" with
 * identifier "build". In that fixture, update() fills "card" with "build" unless a test gives one,
 * items() reads that card's structured items, and ok() builds the expected success JSON. Tests
 * cover how many of value, items and notification are given, and the item each form pushes. They
 * also cover the fake notification service `notifications`, whose status, grant and error fields
 * decide each notification outcome.
 */
#include "model/ValueText.h"
#include "model/records/PushData.h"
#include "push/MCPFixture.h"

using namespace quillpane;

namespace {

using Status = NotificationService::AuthorizationStatus;

class MCPUpdateCard : public MCPFixture
{
protected:
    void SetUp() override
    {
        MCPFixture::SetUp();
        card = addPushCard("Build", "build");
    }

    // Keeps a "card" the caller gave and falls back to "build" otherwise.
    Json update(Json arguments)
    {
        arguments["card"] = arguments.value("card", std::string("build"));
        return tool("update_card", arguments);
    }

    // Dereferences asStructured() unchecked, so it may only be called once the card holds a
    // structured result.
    const std::vector<CardData> &items() { return stateOf(card).result.asStructured()->items; }

    static Json ok(const std::string &card = "build")
    {
        return { { "message", "Updated card '" + card + "' successfully" }, { "success", true } };
    }

    CardConfig card;
};

// Only a string or array value counts, so a number, boolean or object value, or a notification
// given as text, leaves nothing given. Any two modes are refused. Protocol errors show under
// rpcError in the fixture's result.
TEST_F(MCPUpdateCard, ModeCountingRejectsNoneOrSeveral)
{
    const std::string none = "One of 'value', 'items', or 'notification' is required";
    const std::string several = "Only one of 'value', 'items', or 'notification' can be provided";
    const std::vector<std::pair<Json, std::string>> cases = {
        { { { "value", 42 } }, none },
        { { { "value", true } }, none },
        { { { "value", { { "a", 1 } } } }, none },
        { { { "value", Json::array({ 1, 2 }) } }, none },
        { { { "notification", "hi" } }, none },
        { { { "value", "1" }, { "items", Json::array() } }, several },
        { { { "value", Json::array({ { { "message", "m" } } }) }, { "notification", { { "title", "t" } } } },
          several },
        { { { "items", Json::array() }, { "notification", { { "title", "t" } } } }, several },
    };
    for (const auto &[arguments, message] : cases) {
        SCOPED_TRACE(arguments.dump());
        EXPECT_EQ(update(arguments)["rpcError"], (Json { { "code", -32602 }, { "message", message } }));
    }
    // No rejected call may push data or post a notification.
    EXPECT_TRUE(stateOf(card).result.isAwaitingPush());
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(MCPUpdateCard, TextValuePushesOneItemWithDefaultsOrTheGivenTitleAndType)
{
    // A text value with no title becomes one item titled "Value".
    EXPECT_EQ(update({ { "value", "42" } }), ok());
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].title, "Value");
    EXPECT_EQ(displayText(items()[0].value), "42");

    // The numeric emoji is dropped, while columns applies to the whole result rather than the
    // item.
    EXPECT_EQ(update({ { "value", "75" },
                       { "title", "Done" },
                       { "type", "progress" },
                       { "icon", "flag" },
                       { "emoji", 7 },
                       { "columns", 7 } }),
              ok());
    const CardData &item = items().at(0);
    EXPECT_EQ(item.title, "Done");
    EXPECT_EQ(item.type, CardValueType::progress);
    EXPECT_EQ(item.icon, "flag");
    EXPECT_FALSE(item.emoji.has_value());
    EXPECT_EQ(stateOf(card).result.asStructured()->columns, 7);
}

TEST_F(MCPUpdateCard, ValueListPushesOneLogItem)
{
    // An array value becomes a single log item titled "Log" holding one entry per element, here 2.
    const Json entries =
        Json::array({ { { "message", "started" } }, { { "message", "done" }, { "level", "info" } } });
    EXPECT_EQ(update({ { "value", entries } }), ok());
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].title, "Log");
    EXPECT_EQ(items()[0].type, CardValueType::log);
    ASSERT_NE(items()[0].value.getIf<CardValueType::log>(), nullptr);
    EXPECT_EQ(items()[0].value.getIf<CardValueType::log>()->size(), 2u);
}

TEST_F(MCPUpdateCard, ItemsGetTitleAndTypeDefaultsAndKeepTheirOtherFields)
{
    // An item with no title gets "Value" and one with no type gets text; other fields such as
    // subtitle are kept. The top-level title is ignored when items are given.
    const Json given = Json::array({ { { "value", "a" }, { "subtitle", "s" } },
                                     { { "title", "Load" }, { "type", "number" }, { "value", 3 } } });
    EXPECT_EQ(update({ { "items", given }, { "title", "ignored" }, { "actions", Json::array() } }), ok());
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[0].title, "Value");
    EXPECT_EQ(items()[0].type, CardValueType::text);
    EXPECT_EQ(items()[0].subtitle, "s");
    EXPECT_EQ(items()[1].title, "Load");
    EXPECT_EQ(items()[1].type, CardValueType::number);
    ASSERT_TRUE(stateOf(card).actions.has_value());

    // An empty items list is accepted and leaves the card with no items.
    EXPECT_EQ(update({ { "items", Json::array() } }), ok());
    EXPECT_TRUE(items().empty());
}

TEST_F(MCPUpdateCard, UndecodablePushLeavesTheCardUnchanged)
{
    update({ { "value", "before" } });
    // An item with no value, a non-string type, or an action with neither id nor exec makes the
    // whole push fail.
    const std::vector<Json> bad = {
        { { "items", Json::array({ { { "title", "no value" } } }) } },
        { { "items", Json::array({ { { "value", "v" }, { "type", 3 } } }) } },
        { { "value", "v" }, { "actions", Json::array({ { { "label", "no id or exec" } } }) } },
    };
    for (const Json &arguments : bad) {
        SCOPED_TRACE(arguments.dump());
        EXPECT_EQ(update(arguments), MCPHandler::toolError("VALIDATION_ERROR", "Failed to create push data"));
        ASSERT_EQ(items().size(), 1u);
        EXPECT_EQ(displayText(items()[0].value), "before");
    }
}

TEST_F(MCPUpdateCard, OnlyPushCardsByExactIdentifierAreFound)
{
    // Weather is not a push card. The name "Build" and the case-changed "BUILD" do not match the
    // exact identifier "build".
    add(*manager, makeCard("Weather"));
    for (const char *name : { "Weather", "Build", "BUILD", "missing" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            update({ { "card", name }, { "value", "1" } }),
            MCPHandler::toolError("CARD_NOT_FOUND",
                                  std::string("Card '") + name + "' not found or is not a local push card"));
    }
    EXPECT_TRUE(stateOf(card).result.isAwaitingPush());
}

TEST_F(MCPUpdateCard, NotificationIsPostedForAnyCardWhenAllowed)
{
    // A notification needs no existing card and does not touch any card's data.
    const Json sent =
        update({ { "card", "no-such-card" },
                 { "notification",
                   { { "title", "Deployed" }, { "body", "v2" }, { "subtitle", 3 }, { "sound", "bell" } } } });
    EXPECT_EQ(sent,
              (Json { { "message", "Notification sent for card 'no-such-card'" }, { "success", true } }));
    ASSERT_EQ(notifications.added.size(), 1u);
    const auto &request = notifications.added[0];
    EXPECT_EQ(request.identifier.rfind("quillpane-no-such-card-", 0), 0u);
    // The request identifier is the prefix "quillpane-", the card, a hyphen, and 36 more
    // characters.
    EXPECT_EQ(request.identifier.size(), std::string("quillpane-no-such-card-").size() + 36);
    EXPECT_EQ(request.title, "Deployed");
    EXPECT_EQ(request.body, "v2");
    // A numeric subtitle is dropped; the sound "default" and an absent sound both leave the
    // request's sound unset.
    EXPECT_FALSE(request.subtitle.has_value());
    EXPECT_EQ(request.sound, "bell");
    EXPECT_EQ(request.userInfo, (std::map<std::string, std::string> { { "card", "no-such-card" } }));
    EXPECT_EQ(notifications.authorizationRequests, 0);

    update({ { "notification", { { "title", "a" }, { "sound", "default" } } } });
    update({ { "notification", { { "title", "b" } } } });
    ASSERT_EQ(notifications.added.size(), 3u);
    EXPECT_FALSE(notifications.added[1].sound.has_value());
    EXPECT_FALSE(notifications.added[2].sound.has_value());
    // Two notifications for the same card get different identifiers.
    EXPECT_NE(notifications.added[1].identifier, notifications.added[2].identifier);
    EXPECT_TRUE(stateOf(card).result.isAwaitingPush());
}

TEST_F(MCPUpdateCard, NotificationFailuresGiveTheirToolErrors)
{
    struct Case
    {
        const char *name;
        Status status;
        bool grant;
        NotificationService::Error authorizationError;
        NotificationService::Error deliveryError;
        Json notification;
        Json expected;
    };
    const Json titled = { { "title", "t" } };
    // The title is checked before authorization, so a missing title wins even when notifications
    // are denied. Denied means disabled. An undetermined status asks the service, which can
    // refuse, fail with its own message, or grant. A delivery error is reported with the service's
    // text.
    const std::vector<Case> cases = {
        { "no title, even when denied",
          Status::denied,
          true,
          {},
          {},
          { { "body", "b" } },
          MCPHandler::toolError("VALIDATION_ERROR", "Notification requires a 'title'") },
        { "denied",
          Status::denied,
          true,
          {},
          {},
          titled,
          MCPHandler::toolError("NOTIFICATIONS_DISABLED",
                                "Notifications are disabled for Quillpane: no notification "
                                "server answers on the session bus.") },
        { "not granted",
          Status::notDetermined,
          false,
          {},
          {},
          titled,
          MCPHandler::toolError("NOTIFICATIONS_NOT_AUTHORIZED", "Notification permission was not granted.") },
        { "asking fails",
          Status::notDetermined,
          false,
          std::string("no prompt"),
          {},
          titled,
          MCPHandler::toolError("AUTHORIZATION_ERROR",
                                "Failed to request notification permission: no prompt") },
        { "delivery fails",
          Status::authorized,
          true,
          {},
          std::string("org.freedesktop.DBus.Error.NoReply"),
          titled,
          MCPHandler::toolError("NOTIFICATION_ERROR",
                                "Failed to send notification: org.freedesktop.DBus.Error.NoReply") },
        { "granted after asking",
          Status::notDetermined,
          true,
          {},
          {},
          titled,
          Json { { "message", "Notification sent for card 'build'" }, { "success", true } } },
    };
    // Every case sets all four fake fields, so nothing carries over from the previous case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notifications.status = c.status;
        notifications.grant = c.grant;
        notifications.authorizationError = c.authorizationError;
        notifications.deliveryError = c.deliveryError;
        EXPECT_EQ(update({ { "notification", c.notification } }), c.expected);
    }
}

TEST_F(MCPUpdateCard, WithoutANotificationServiceNotificationsAreDisabled)
{
    // With no notification service the handler reports notifications as disabled, and answers
    // before handle returns.
    MCPHandler bare(*target, nullptr);
    std::string answer;
    bare.handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"update_card",)"
                R"("arguments":{"card":"x","notification":{"title":"t"}}}})",
                [&answer](std::string text) { answer = std::move(text); });
    EXPECT_NE(answer.find("NOTIFICATIONS_DISABLED"), std::string::npos) << answer;
}

TEST_F(MCPUpdateCard, AnswerWaitsForTheNotificationServiceAndOutlivesTheHandler)
{
    // Holds the status callback until the test calls it, while add completes at once.
    struct SlowService : NotificationService
    {
        std::function<void(AuthorizationStatus)> pending;
        void authorizationStatus(std::function<void(AuthorizationStatus)> done) override
        {
            pending = std::move(done);
        }
        void add(const Request &, std::function<void(Error)> done) override { done(std::nullopt); }
    } slow;
    std::optional<std::string> answer;
    {
        MCPHandler handler(*target, &slow);
        handler.handle(R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"update_card",)"
                       R"("arguments":{"card":"build","notification":{"title":"t"}}}})",
                       [&answer](std::string text) { answer = std::move(text); });
        EXPECT_FALSE(answer.has_value());
    }
    ASSERT_TRUE(slow.pending);
    slow.pending(Status::authorized);
    ASSERT_TRUE(answer.has_value());
    const Json response = json::parse(*answer);
    EXPECT_EQ(response["id"], 0);
    EXPECT_NE(response["result"]["content"][0]["text"].get<std::string>().find("Notification sent"),
              std::string::npos);
}

} // namespace
