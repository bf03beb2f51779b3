// The realtime channel end to end inside one process: the real card store, cloud client,
// channel manager, realtime client and desktop notifications; a local server stands in for
// the cloud API (it hands out a token pointing at the fake realtime server), and a fake
// notification server on a private bus receives the row's notification.

#include "cloud/APIClient.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"
#include "engine/CardManagerFixture.h"
#include "fakes/FakeNotificationServer.h"
#include "fakes/FakeRealtimeServer.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Iso8601.h"
#include "model/Json.h"
#include "platform/AppNotificationCenter.h"
#include "platform/linux/FreedesktopNotificationService.h"
#include "push/CardManagerPushTarget.h"
#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using test::waitUntil;

class RealtimeEndToEnd : public CardManagerFixture
{
protected:
    // Both fake servers start first. Without a dbus-daemon the test is skipped. The fake
    // notification server then takes the standard object path and service name on its own bus
    // connection, and the program uses a second connection, so each notification goes over the
    // private bus.
    void SetUp() override
    {
        ASSERT_TRUE(listening);
        ASSERT_TRUE(realtime.start());
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon is not installed";
        serverBus = std::make_unique<QDBusConnection>(bus.connect("notification-server"));
        // Exporting all slots and signals lets the program's calls reach the fake server's
        // methods.
        ASSERT_TRUE(serverBus->registerObject(FreedesktopNotificationService::kObjectPath, &notificationServer,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(serverBus->registerService(FreedesktopNotificationService::kServiceName));
        notifications = std::make_unique<FreedesktopNotificationService>(bus.connect("program"), center);
    }

    // Every REST request gets this realtime token. Its supabaseUrl points at the fake realtime
    // server's port, and it expires an hour after the fixture clock's current time.
    FixtureResponse tokenReply()
    {
        Json body = { { "token", "user-jwt" },
                      { "expiresAt", iso8601::format(clock.now() + std::chrono::hours(1)) },
                      { "supabaseUrl", "http://127.0.0.1:" + std::to_string(realtime.port()) },
                      { "supabaseAnonKey", "anon" },
                      { "userId", 1 } };
        return FixtureResponse::json(200, QByteArray::fromStdString(body.dump()));
    }

    FakeRealtimeServer realtime;
    FixtureHTTPServer rest { [this](const FixtureRequest &) { return tokenReply(); } };
    // Set right after the REST server is declared and before the API client, whose base URL comes
    // from that server.
    bool listening = rest.start();
    SecureURLSession session { APIClient::sessionOptions() };
    // The account token is a fixed string, and the two other callbacks do nothing.
    APIClient api { APIClient::Services { session, rest.url("/api/v1"), [] { return std::string("account"); },
                                          [] {}, [] {} } };
    test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> serverBus;
    FakeNotificationServer notificationServer;
    AppNotificationCenter center;
    std::unique_ptr<FreedesktopNotificationService> notifications;
};

TEST_F(RealtimeEndToEnd, AnUpdateReachesTheCardAndNotifiesADeleteChangesNothing)
{
    auto cards = makeManager();
    CardConfig card = makeCard("Deploys", CardSource::push("deploys"));
    add(*cards, card);
    CardManagerPushTarget target(*cards);
    // The token-fetch lambda holds a pointer to the fixture's client, not a copy.
    APIClient *client = &api;
    // The manager receives the account token, the workspace id "ws-1", a token fetch through the
    // API client, a socket factory driven by the fixture scheduler, and that scheduler and clock.
    SupabaseRealtimeManager manager(
        target, *notifications,
        SupabaseRealtimeManager::Connection {
            [] { return std::string("account"); }, [] { return std::string("ws-1"); },
            [client](APIClient::Done<RealtimeToken> done) { client->fetchRealtimeToken(std::move(done)); },
            WebSocketRealtimeClient::factory(scheduler), &scheduler, &clock, {} });

    testing::internal::CaptureStdout();
    manager.connect();
    // Connecting means fetching a token over REST, opening the socket and sending one join. A
    // pending refresh timer is not expected at this point.
    ASSERT_TRUE(waitUntil([&] { return realtime.framesWithEvent("phx_join").size() == 1 && !manager.hasRefreshTimer() &&
                                       manager.hasChannel(); }));
    // The join's reply, then the short settle.
    ASSERT_TRUE(waitUntil([&] { return manager.isSettling(); }));
    // The settle delay runs on the fixture's manual scheduler, so it is ended by advancing that
    // scheduler, not by waiting.
    scheduler.advance(SupabaseRealtimeManager::kSettleDelay);
    // The connection error, if any, is printed when the manager is not connected.
    ASSERT_TRUE(manager.isConnected()) << manager.connectionError().value_or("");
    // The join frame carries the token the REST reply handed out.
    EXPECT_EQ(realtime.framesWithEvent("phx_join")[0].frame["payload"]["access_token"], "user-jwt");

    // The row's workspace matches the manager's "ws-1", so it is applied and not filtered out.
    const Json row = { { "card_id", "deploys" },
                       { "workspace_id", "ws-1" },
                       { "payload",
                         { { "items", { { { "title", "Last deploy" }, { "value", "green" }, { "type", "text" } } } },
                           { "notification", { { "title", "Deploy finished" }, { "body", "All green" } } } } } };
    realtime.injectChange("realtime:card_data_changes", "UPDATE", row);
    // The notification is posted after the card is updated, so once it has arrived the card state
    // can be checked.
    ASSERT_TRUE(waitUntil([&] { return notificationServer.received.size() == 1; }));
    const CardState *state = cards->state(card.id);
    ASSERT_TRUE(state);
    const auto *shown = state->result.asStructured();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->items.size(), 1u);
    EXPECT_EQ(shown->items[0].title, "Last deploy");
    EXPECT_EQ(notificationServer.received[0].summary, "Deploy finished");
    EXPECT_EQ(notificationServer.received[0].body, "All green");

    // The revision is kept so the test can show the delete changes nothing at all in the card.
    const std::uint64_t revision = state->revision;
    // A delete carries an empty new record and the earlier row as the old one.
    realtime.injectChange("realtime:card_data_changes", "DELETE", Json::object(), row);
    // Runs the event loop for 200 ms so that a wrongly handled delete would have time to show up.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cards->state(card.id)->revision, revision);
    EXPECT_EQ(notificationServer.received.size(), 1u);
    // After disconnecting, the test waits until the fake server sees the socket closed.
    manager.disconnect();
    ASSERT_TRUE(waitUntil([&] { return realtime.openConnections() == 0; }));
}

} // namespace
} // namespace quillpane
