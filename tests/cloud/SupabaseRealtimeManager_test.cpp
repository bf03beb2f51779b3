/*
 * Tests SupabaseRealtimeManager: first its static socket-URL and refresh-delay rules, then its
 * connect life cycle. That life cycle runs through fake realtime clients, a fake scheduler and
 * clock, and a fixture HTTP server that answers the realtime-token request. A connect fetches a
 * token through APIClient, derives the socket URL from the token's service URL and makes a client
 * from the factory. It then waits for the client's connect answer, then the channel's subscribe
 * answer, then kSettleDelay on the scheduler, and only after that counts as connected. Tests call
 * disconnect, fail a step or fire the refresh timer at each of these waits. One test swaps in the
 * real WebSocket client against a fake realtime server.
 */
#include "cloud/APIClient.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"
#include "fakes/FakeClock.h"
#include "fakes/FakePushTarget.h"
#include "fakes/FakeRealtimeClient.h"
#include "fakes/FakeRealtimeServer.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Iso8601.h"
#include "model/records/PushNotification.h"
#include "platform/PushNotificationPoster.h"
#include "support/EventLoop.h"
#include "support/Lines.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

// Counts posts instead of showing anything, so the manager can be built without a platform poster.
class NullPoster : public PushNotificationPoster
{
public:
    void post(const PushNotification &) override { ++posted; }
    int posted = 0;
};

using test::linesOf;

class RealtimeManagerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // ASSERT aborts SetUp if the fixture server cannot start, so APIClient is only built
        // against a listening endpoint.
        ASSERT_TRUE(rest.start());
        api = std::make_unique<APIClient>(APIClient::Services {
            session, rest.url("/api/v1"), [this] { return accountToken; }, [] {}, [] {} });
    }

    // Builds the manager on first call and returns that same one afterward, so a factory passed on
    // a later call is ignored. Without a factory, the fake clients' factory is used, and every
    // client made is reachable through clients.made.
    SupabaseRealtimeManager &manager(RealtimeClient::Factory factory = {})
    {
        if (!m_manager) {
            APIClient *client = api.get();
            m_manager = std::make_unique<SupabaseRealtimeManager>(
                cards, poster,
                SupabaseRealtimeManager::Connection {
                    [this] { return accountToken; }, [this] { return workspace; },
                    [client](APIClient::Done<RealtimeToken> done) { client->fetchRealtimeToken(std::move(done)); },
                    factory ? std::move(factory) : clients.factory(), &scheduler, &clock, {} });
        }
        return *m_manager;
    }

    // A token reply expiring `ahead` from the fake clock's now.
    void setToken(const std::string &url, std::chrono::seconds ahead = 3600s)
    {
        // Each call bumps tokenSerial, so the first reply carries access-1 and the next access-2.
        // The expiry is relative to the fake clock, so the default 3600 s reply leads to a 3540 s
        // refresh.
        Json body = { { "token", "access-" + std::to_string(++tokenSerial) },
                      { "expiresAt", iso8601::format(clock.now() + ahead) },
                      { "supabaseUrl", url },
                      { "supabaseAnonKey", "anon" },
                      { "userId", 7 } };
        tokenReply = FixtureResponse::json(200, QByteArray::fromStdString(body.dump()));
    }

    int tokenRequests() const
    {
        int n = 0;
        // Only realtime-token requests count among everything the fixture server logged.
        for (const auto &r : rest.requests)
            n += r.path() == "/api/v1/realtime-token";
        return n;
    }

    // Runs one connect to Connected through the fake client.
    std::shared_ptr<FakeRealtimeClient> connectFully()
    {
        manager().connect();
        // The token fetch reaches the factory asynchronously, so this waits until the newest
        // client has a connect pending before answering it.
        EXPECT_TRUE(test::waitUntil([&] { return !clients.made.empty() && clients.made.back()->pendingConnect; }));
        auto client = clients.made.back();
        client->answerConnect();
        // The manager has made exactly one channel by the time the connect is answered.
        EXPECT_EQ(client->channels.size(), 1u);
        client->channels.back()->answerSubscribe();
        // Subscribed is not yet connected; the manager only counts as connected once the settle
        // delay has passed on the fake scheduler.
        scheduler.advance(SupabaseRealtimeManager::kSettleDelay);
        return client;
    }

    // Defaults to a 500, so a test that never calls setToken sees the token fetch fail.
    FixtureResponse tokenReply = FixtureResponse::json(500, "{}");
    FixtureHTTPServer rest { [this](const FixtureRequest &) { return tokenReply; } };
    SecureURLSession session { APIClient::sessionOptions() };
    std::unique_ptr<APIClient> api;
    std::optional<std::string> accountToken = std::string("account");
    std::optional<std::string> workspace = std::string("ws-1");
    FakeScheduler scheduler;
    FakeClock clock;
    FakePushTarget cards;
    NullPoster poster;
    FakeRealtimeClients clients;
    int tokenSerial = 0;

private:
    // Private so that only manager() creates it, with one factory choice for the whole test.
    std::unique_ptr<SupabaseRealtimeManager> m_manager;
};

TEST(SupabaseRealtimeURLs, SocketURLFromTheServiceURL)
{
    struct Case
    {
        const char *supabaseUrl;
        const char *socketURL; // empty when an error is expected
        const char *error;
    };
    // https maps to wss and every other scheme to ws. The path is replaced by /realtime/v1 while
    // the query is kept. A string that parses but has no host gives a different error from one
    // that does not parse at all.
    const Case cases[] = {
        { "https://abc.supabase.co/some/path?x=1", "wss://abc.supabase.co/realtime/v1?x=1", "" },
        { "https://abc.supabase.co:8443", "wss://abc.supabase.co:8443/realtime/v1", "" },
        { "http://127.0.0.1:54321/", "ws://127.0.0.1:54321/realtime/v1", "" },
        { "ftp://host.example", "ws://host.example/realtime/v1", "" },
        // No scheme: no host either, so no socket URL.
        { "abc.supabase.co", "", "Invalid realtime URL" },
        { "", "", "Invalid realtime URL" },
        { "http://exa mple.com", "", "Invalid Supabase URL" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.supabaseUrl);
        const auto socket = SupabaseRealtimeManager::socketURLFor(c.supabaseUrl);
        // An empty error string marks the success cases.
        if (*c.error) {
            EXPECT_EQ(socket.error, std::optional<std::string>(c.error));
        } else {
            EXPECT_FALSE(socket.error);
            EXPECT_EQ(socket.url.toString().toStdString(), c.socketURL);
        }
    }
}

TEST(SupabaseRealtimeURLs, RefreshDelay)
{
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1704067200)); // 2024-01-01T00:00:00Z
    struct Case
    {
        const char *expiresAt;
        std::optional<long long> seconds;
    };
    // The cases give a delay of the expiry minus 60 seconds, never below 30. One hour ahead gives
    // 3540. Eighty seconds ahead gives max(20, 30) = 30. A space instead of T, or free text,
    // yields no delay.
    const Case cases[] = {
        { "2024-01-01T00:01:20Z", 30 }, // 80 s ahead: lead 20 s, floored at 30
        { "2023-12-31T23:00:00Z", 30 }, // already past
        { "2024-01-01T01:00:00Z", 3540 }, // one hour: 59 minutes
        { "2024-01-01T01:00:00.750Z", 3540 }, // with a fraction: still whole seconds in the log
        { "2024-01-01T02:00:00+01:00", 3540 }, // an offset
        { "2024-01-01 01:00:00", std::nullopt },
        { "tomorrow", std::nullopt },
        // The ends of what the clock holds: far past, not wrapped round; then beyond it.
        { "1677-09-21T00:12:44Z", 30 },
        { "2262-04-11T23:47:16Z", 7519304776 },
        { "9999-12-31T23:59:59Z", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expiresAt);
        const auto delay = SupabaseRealtimeManager::refreshDelay(c.expiresAt, now);
        // Whether a delay exists must match the case before the seconds are compared, so a missing
        // delay never dereferences.
        ASSERT_EQ(delay.has_value(), c.seconds.has_value());
        if (delay) {
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*delay).count(), *c.seconds);
        }
    }
}

TEST_F(RealtimeManagerTest, ConnectsThroughTheClientWithTheTokensSettings)
{
    setToken("http://127.0.0.1:54321");
    // Stdout is captured so the manager's log lines can be compared exactly.
    testing::internal::CaptureStdout();
    auto client = connectFully();
    const auto log = linesOf(testing::internal::GetCapturedStdout());

    EXPECT_TRUE(manager().isConnected());
    EXPECT_FALSE(manager().isConnecting());
    EXPECT_FALSE(manager().connectionError());
    EXPECT_EQ(manager().currentWorkspaceId(), workspace);
    EXPECT_EQ(client->socketURL.toString().toStdString(), "ws://127.0.0.1:54321/realtime/v1");
    EXPECT_EQ(client->options.apiKey, "anon");
    ASSERT_TRUE(client->options.accessToken);
    // accessToken is a callback and is asked twice; both calls give the fetched token.
    EXPECT_EQ(client->options.accessToken(), "access-1");
    EXPECT_EQ(client->options.accessToken(), "access-1");
    // Heartbeat interval, reconnect delay and retry count come from the manager, not from the
    // token reply.
    EXPECT_EQ(client->options.heartbeatInterval, 25s);
    EXPECT_EQ(client->options.reconnectDelay, 7s);
    EXPECT_EQ(client->options.maxRetryAttempts, 5);
    ASSERT_EQ(client->channels.size(), 1u);
    EXPECT_EQ(client->channels[0]->name(), "card_data_changes");
    EXPECT_EQ(client->channels[0]->subscriptions,
              (std::vector<std::pair<std::string, std::string>> { { "public", "card_data" } }));
    // The 3540 s in the first log line follows from the token's one-hour expiry.
    EXPECT_TRUE(manager().hasRefreshTimer());
    EXPECT_EQ(log, (std::vector<std::string> { "SupabaseRealtime: Token refresh scheduled in 3540s",
                                               "SupabaseRealtime: Connected to http://127.0.0.1:54321" }));

    // Changes reach the row handling in order, marked as from the cloud.
    CardConfig card;
    card.name = "cpu";
    card.source = CardSource::push("cpu");
    cards.configs = { card };
    // Three updates for the same card, with values 1 to 3, each go through the stream to the push
    // target.
    for (int i = 1; i <= 3; ++i) {
        RealtimeChangeEvent change;
        change.type = RealtimeChangeEvent::Type::update;
        change.record = { { "card_id", "cpu" },
                          { "workspace_id", "ws-1" },
                          { "payload", { { "items", { { { "type", "number" }, { "value", i } } } } } } };
        client->channels[0]->stream->deliver(change);
    }
    ASSERT_TRUE(test::waitUntil([&] { return cards.pushes.size() == 3; }));
    EXPECT_EQ(cards.fromCloud, (std::vector<bool> { true, true, true }));
    for (const PushData &push : cards.pushes)
        EXPECT_EQ(push.card, "cpu");
}

TEST_F(RealtimeManagerTest, SecondConnectWhileConnectingDoesNothing)
{
    setToken("http://127.0.0.1:54321");
    testing::internal::CaptureStdout();
    // The second connect finds one already under way: it logs nothing, and only one token request
    // and one client are made.
    manager().connect();
    manager().connect();
    ASSERT_TRUE(test::waitUntil([&] { return !clients.made.empty(); }));
    test::settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(clients.made.size(), 1u);
    EXPECT_TRUE(manager().isConnecting());
}

TEST_F(RealtimeManagerTest, AccountTokenAbsentOrEmpty)
{
    // With no account token the connect fails at once, synchronously, before any request is sent.
    accountToken.reset();
    manager().connect();
    EXPECT_EQ(manager().connectionError(), std::optional<std::string>("Not logged in"));
    EXPECT_FALSE(manager().isConnecting());
    test::settle();
    EXPECT_EQ(tokenRequests(), 0);

    // Only absence stops a connect: an empty token goes on to the fetch.
    accountToken = "";
    setToken("http://127.0.0.1:54321");
    manager().connect();
    EXPECT_TRUE(manager().isConnecting());
    EXPECT_FALSE(manager().connectionError());
    ASSERT_TRUE(test::waitUntil([&] { return tokenRequests() == 1; }));
}

TEST_F(RealtimeManagerTest, FailuresBeforeTheSocket)
{
    struct Case
    {
        const char *name;
        std::function<void(RealtimeManagerTest &)> arrange;
        const char *error;
        const char *log;
    };
    // Each case stops before any client is made. Only the token failure logs, and the URL cases
    // surface the same errors socketURLFor returns.
    const Case cases[] = {
        { "token fetch fails", [](RealtimeManagerTest &t) { t.tokenReply = FixtureResponse::json(403, "{}"); },
          "Failed to get realtime token: Request failed with status 403",
          "SupabaseRealtime: Failed to get token - Request failed with status 403\n" },
        { "unparsable service URL", [](RealtimeManagerTest &t) { t.setToken("http://exa mple.com"); },
          "Invalid Supabase URL", "" },
        { "no host", [](RealtimeManagerTest &t) { t.setToken("abc.supabase.co"); }, "Invalid realtime URL", "" },
        // The access token would travel in clear.
        { "plain socket to another host", [](RealtimeManagerTest &t) { t.setToken("http://abc.supabase.co"); },
          "Connection must use HTTPS", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RealtimeManagerTest &t = *this;
        // All cases share one fixture and manager, so each connect starts over from the previous
        // case's failure.
        c.arrange(t);
        testing::internal::CaptureStdout();
        manager().connect();
        ASSERT_TRUE(test::waitUntil([&] { return !manager().isConnecting(); }));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        EXPECT_EQ(manager().connectionError(), std::optional<std::string>(c.error));
        EXPECT_FALSE(manager().isConnected());
        EXPECT_FALSE(manager().hasClient());
        EXPECT_TRUE(clients.made.empty());
    }
}

TEST_F(RealtimeManagerTest, FailedSubscribeIsClosedByTheNextConnect)
{
    setToken("http://127.0.0.1:54321");
    manager().connect();
    ASSERT_TRUE(test::waitUntil([&] { return !clients.made.empty(); }));
    auto first = clients.made[0];
    first->answerConnect();
    testing::internal::CaptureStdout();
    // A subscribe answered with an error ends connecting and keeps no refresh timer, but it does
    // not release the client or channel.
    first->channels[0]->answerSubscribe(std::string("join refused: nope"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SupabaseRealtime: Subscribe error: join refused: nope\n");
    EXPECT_EQ(manager().connectionError(), std::optional<std::string>("Failed to subscribe"));
    EXPECT_FALSE(manager().isConnecting());
    EXPECT_FALSE(manager().hasRefreshTimer());
    // Still held, as the failed state says...
    EXPECT_TRUE(manager().hasClient());
    EXPECT_TRUE(manager().hasChannel());
    EXPECT_EQ(first->disconnects, 0);

    // ...until the next connect, which closes them before making its own.
    auto second = connectFully();
    ASSERT_NE(first, second);
    // The first client closes on a later turn, after its channel leaves, so the test waits for the
    // count to reach one.
    ASSERT_TRUE(test::waitUntil([&] { return first->disconnects == 1; }));
    EXPECT_EQ(first->channels[0]->unsubscribes, 1);
    EXPECT_TRUE(manager().isConnected());
    EXPECT_EQ(second->disconnects, 0);
}

TEST_F(RealtimeManagerTest, DisconnectDuringEachWaitEndsIdle)
{
    // Disconnect is called while waiting for the token, the connect answer, the subscribe answer
    // or the settle delay. Every stage must end fully idle, with no error.
    enum class Stage { token, connect, subscribe, settle };
    for (Stage stage : { Stage::token, Stage::connect, Stage::subscribe, Stage::settle }) {
        SCOPED_TRACE(static_cast<int>(stage));
        clients.made.clear();
        setToken("http://127.0.0.1:54321");
        // Only the token stage delays the reply, so that disconnect lands while the fetch is still
        // out.
        tokenReply.delayMs = stage == Stage::token ? 100 : 0;
        manager().connect();
        if (stage == Stage::token) {
            manager().disconnect();
            const int before = tokenRequests();
            ASSERT_TRUE(test::waitUntil([&] { return tokenRequests() > before; }));
            // A wait that never succeeds just runs the loop for 300 ms. The late token reply
            // arrives in that time and must make no client.
            test::waitUntil([] { return false; }, 300ms); // the delayed answer arrives meanwhile
            EXPECT_TRUE(clients.made.empty());
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return !clients.made.empty(); }));
            auto client = clients.made[0];
            if (stage != Stage::connect)
                client->answerConnect();
            if (stage == Stage::settle)
                client->channels[0]->answerSubscribe();
            manager().disconnect();
            // The waits end after the disconnect.
            client->answerConnect();
            if (!client->channels.empty())
                client->channels[0]->answerSubscribe();
            // Advancing 1 s lets any pending scheduled work run. The client must still be closed
            // exactly once.
            scheduler.advance(1s);
            ASSERT_TRUE(test::waitUntil([&] { return client->disconnects == 1; }));
            // In the connect stage the connect was never answered before the disconnect, so no
            // channel was made.
            EXPECT_EQ(client->channels.size(), stage == Stage::connect ? 0u : 1u);
        }
        test::settle();
        EXPECT_FALSE(manager().isConnected());
        EXPECT_FALSE(manager().isConnecting());
        EXPECT_FALSE(manager().hasClient());
        EXPECT_FALSE(manager().hasChannel());
        EXPECT_FALSE(manager().hasRefreshTimer());
        EXPECT_FALSE(manager().connectionError());
        // clients.made is cleared at the start of each stage, so this bounds each stage to one
        // client.
        EXPECT_LE(clients.made.size(), 1u);
    }
}

TEST_F(RealtimeManagerTest, DisconnectAfterConnectClosesThatChannelAndClient)
{
    setToken("http://127.0.0.1:54321");
    auto client = connectFully();
    testing::internal::CaptureStdout();
    manager().disconnect();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SupabaseRealtime: Disconnected\n");
    EXPECT_FALSE(manager().isConnected());
    EXPECT_FALSE(manager().hasRefreshTimer());
    EXPECT_FALSE(manager().currentToken());
    EXPECT_EQ(client->disconnects, 0); // on a later turn, after the leave
    ASSERT_TRUE(test::waitUntil([&] { return client->disconnects == 1; }));
    EXPECT_EQ(client->channels[0]->unsubscribes, 1);

    // Idle: still logs, changes nothing.
    testing::internal::CaptureStdout();
    // Disconnecting when already idle still logs, but changes nothing.
    manager().disconnect();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SupabaseRealtime: Disconnected\n");
    EXPECT_FALSE(manager().hasClient());
}

TEST_F(RealtimeManagerTest, RefreshReconnectsWithAFreshToken)
{
    setToken("http://127.0.0.1:54321");
    auto first = connectFully();
    ASSERT_TRUE(manager().isConnected());

    // Both the refresh fetch and the reconnect's fetch will get this new reply.
    setToken("http://127.0.0.1:54321"); // the service hands out a new token from now on
    testing::internal::CaptureStdout();
    // 3540 s is the refresh delay scheduled for the one-hour token.
    scheduler.advance(3540s);
    ASSERT_TRUE(test::waitUntil([&] { return clients.made.size() == 2; }));
    auto second = clients.made[1];
    second->answerConnect();
    second->channels[0]->answerSubscribe();
    scheduler.advance(SupabaseRealtimeManager::kSettleDelay);
    const auto log = linesOf(testing::internal::GetCapturedStdout());
    EXPECT_EQ(log, (std::vector<std::string> { "SupabaseRealtime: Disconnected",
                                               "SupabaseRealtime: Token refreshed, reconnecting",
                                               "SupabaseRealtime: Token refresh scheduled in 3540s",
                                               "SupabaseRealtime: Connected to http://127.0.0.1:54321" }));
    // The refresh fetched one token and the new connect its own.
    EXPECT_EQ(tokenRequests(), 3);
    // The new client carries access-2 from the reply set above, not the first connect's access-1.
    EXPECT_EQ(second->options.accessToken(), "access-2");
    EXPECT_TRUE(test::waitUntil([&] { return first->disconnects == 1; }));
    EXPECT_TRUE(manager().isConnected());
}

TEST_F(RealtimeManagerTest, FailedRefreshEndsIdleWithoutError)
{
    // 80 s ahead gives a 30 s refresh delay, so advancing 30 s below fires the refresh.
    setToken("http://127.0.0.1:54321", 80s);
    auto client = connectFully();
    tokenReply = FixtureResponse::json(500, "{}");
    testing::internal::CaptureStdout();
    scheduler.advance(30s);
    ASSERT_TRUE(test::waitUntil([&] { return !manager().isConnected(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SupabaseRealtime: Token refresh failed - Request failed with status 500\n"
              "SupabaseRealtime: Disconnected\n");
    // A failed refresh disconnects without setting connectionError, and no second client is made.
    EXPECT_FALSE(manager().connectionError());
    EXPECT_FALSE(manager().hasClient());
    test::settle();
    EXPECT_EQ(clients.made.size(), 1u);
}

TEST_F(RealtimeManagerTest, SwitchedOffWhileTheRefreshTokenIsOnItsWayStaysOff)
{
    setToken("http://127.0.0.1:54321");
    connectFully();
    // The refresh's token reply is delayed so the disconnect below lands while it is in flight.
    // The late reply must not start a connect.
    tokenReply.delayMs = 100;
    scheduler.advance(3540s);
    ASSERT_TRUE(test::waitUntil([&] { return tokenRequests() == 2; }));
    manager().disconnect();
    test::waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(manager().isConnecting());
    EXPECT_FALSE(manager().isConnected());
    EXPECT_EQ(clients.made.size(), 1u);
}

TEST_F(RealtimeManagerTest, AnExpiryInNeitherFormConnectsWithoutRefresh)
{
    // "soon" parses in neither timestamp form. The manager still connects but schedules no
    // refresh, and logs only the connect line.
    Json body = { { "token", "t" }, { "expiresAt", "soon" }, { "supabaseUrl", "http://localhost:1" },
                  { "supabaseAnonKey", "anon" }, { "userId", 1 } };
    tokenReply = FixtureResponse::json(200, QByteArray::fromStdString(body.dump()));
    testing::internal::CaptureStdout();
    connectFully();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SupabaseRealtime: Connected to http://localhost:1\n");
    EXPECT_TRUE(manager().isConnected());
    EXPECT_FALSE(manager().hasRefreshTimer());
}

// The real client on the fake server: after "Failed to subscribe" a connect leaves the server
// with one socket, not two.
TEST_F(RealtimeManagerTest, ReconnectPastAFailedSubscribeLeavesOneSocket)
{
    // Uses the real WebSocket client against the fake server, with the fake scheduler driving its
    // timers.
    FakeRealtimeServer server;
    ASSERT_TRUE(server.start());
    server.joinAnswer = FakeRealtimeServer::JoinAnswer::refuse;
    server.refusalReason = "channel closed";
    setToken("http://127.0.0.1:" + std::to_string(server.port()));
    manager(WebSocketRealtimeClient::factory(scheduler)).connect();
    ASSERT_TRUE(test::waitUntil([&] { return manager().connectionError().has_value(); }));
    EXPECT_EQ(manager().connectionError(), std::optional<std::string>("Failed to subscribe"));
    // After the refused join the socket stays open, held by the manager.
    EXPECT_EQ(server.openConnections(), 1);

    server.joinAnswer = FakeRealtimeServer::JoinAnswer::ok;
    manager().connect();
    // The second connect handshakes and joins again. Only afterwards does the first socket close,
    // leaving one open.
    ASSERT_TRUE(test::waitUntil([&] { return server.handshakes.size() == 2 && server.framesWithEvent("phx_join").size() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return manager().isSettling(); })); // the join's reply is in
    scheduler.advance(SupabaseRealtimeManager::kSettleDelay);
    EXPECT_TRUE(manager().isConnected());
    // The anon key travels both as the apikey query item and as an apikey header on the second
    // handshake.
    const auto query = QUrlQuery(server.handshakes[1].url);
    EXPECT_EQ(query.queryItemValue("apikey").toStdString(), "anon");
    EXPECT_EQ(server.handshakes[1].header("apikey"), std::optional<QByteArray>("anon"));
}

} // namespace
