/*
 * Tests WebSocketRealtimeClient, RealtimeChannel and RealtimeChangeStream against a fake realtime
 * server, with a fake scheduler driving every heartbeat, reconnect and timeout timer.
 * connectAndSubscribe() connects a client, makes the card channel, asks it for postgres changes on
 * public.card_data, subscribes, and starts a Consumer on the returned stream. Tests then make the
 * server inject changes, refuse or stall joins, or drop or refuse connections. They check the
 * frames, handshakes and close codes the server recorded. A stream hands out one change per next()
 * call, so the Consumer re-arms itself after each. The TLS test makes one self-signed certificate
 * with the openssl tool and keeps it for the whole process.
 */
#include "cloud/realtime/RealtimeChangeStream.h"
#include "cloud/realtime/RealtimeChannel.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"

#include "fakes/FakeRealtimeServer.h"
#include "fakes/FakeScheduler.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

// The channel name with the realtime: prefix, as it appears in frame topics.
const std::string kTopic = "realtime:card_data_changes";

// Collects what a subscription's stream hands out, asking for the next change after each one.
struct Consumer
{
    std::shared_ptr<RealtimeChangeStream> stream;
    std::vector<RealtimeChangeEvent> events;
    bool ended = false;

    // Asks for one change; the handler asks again after each one. Events therefore accumulate in
    // arrival order until the stream ends by handing over an empty optional.
    void start()
    {
        stream->next([this](std::optional<RealtimeChangeEvent> event) {
            if (!event) {
                ended = true;
                return;
            }
            events.push_back(std::move(*event));
            start();
        });
    }
};

class RealtimeClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    std::shared_ptr<WebSocketRealtimeClient> makeClient(const QUrl &url)
    {
        RealtimeClient::Options options;
        options.apiKey = "anon-key";
        // Counts every time the client asks for the token, so tests can see which joins fetched
        // it.
        options.accessToken = [this] {
            ++tokenAsks;
            return std::string("user-token");
        };
        return std::make_shared<WebSocketRealtimeClient>(url, std::move(options), scheduler);
    }

    // A client with the card channel subscribed and its consumer running.
    std::optional<std::string> connectAndSubscribe()
    {
        client = makeClient(server.socketURL());
        bool connected = false;
        client->connect([&] { connected = true; });
        EXPECT_TRUE(test::waitUntil([&] { return connected; }));
        channel = client->channel("card_data_changes");
        consumer.stream = channel->postgresChanges("public", "card_data");
        return subscribe();
    }

    // Waits for either the subscribe answer or a new join frame. Under a stalling server the
    // answer never comes, so it returns "stalled" instead of waiting forever. joinsSeen records
    // the join count so the next call can tell a new join from old ones.
    std::optional<std::string> subscribe()
    {
        bool done = false;
        std::optional<std::string> error;
        channel->subscribe([&](std::optional<std::string> e) {
            done = true;
            error = std::move(e);
        });
        EXPECT_TRUE(test::waitUntil([&] { return done || server.framesWithEvent("phx_join").size() > joinsSeen; }));
        if (!done && server.joinAnswer == FakeRealtimeServer::JoinAnswer::stall)
            return "stalled";
        EXPECT_TRUE(test::waitUntil([&] { return done; }));
        joinsSeen = server.framesWithEvent("phx_join").size();
        // The consumer is started only after a successful join.
        if (!error)
            consumer.start();
        return error;
    }

    FakeRealtimeServer server;
    FakeScheduler scheduler;
    std::shared_ptr<WebSocketRealtimeClient> client;
    std::shared_ptr<RealtimeChannel> channel;
    Consumer consumer;
    int tokenAsks = 0;
    std::size_t joinsSeen = 0;
};

} // namespace

TEST_F(RealtimeClientTest, EndpointAddsWebsocketKeyAndVersion)
{
    // The endpoint appends /websocket to the path, with or without a trailing slash. It keeps any
    // existing query and adds apikey, then vsn.
    const std::pair<const char *, const char *> cases[] = {
        { "wss://abc.example.co/realtime/v1", "wss://abc.example.co/realtime/v1/websocket?apikey=anon-key&vsn=1.0.0" },
        { "ws://127.0.0.1:5400/realtime/v1?region=eu",
          "ws://127.0.0.1:5400/realtime/v1/websocket?region=eu&apikey=anon-key&vsn=1.0.0" },
        { "wss://abc.example.co/realtime/v1/", "wss://abc.example.co/realtime/v1/websocket?apikey=anon-key&vsn=1.0.0" },
    };
    for (const auto &[socketURL, expected] : cases)
        EXPECT_EQ(makeClient(QUrl(socketURL))->endpointURL().toString().toStdString(), expected) << socketURL;

    // A key with query metacharacters stays one value.
    RealtimeClient::Options options;
    options.apiKey = "a+b&c=d";
    WebSocketRealtimeClient odd(QUrl("wss://x.example/realtime/v1"), options, scheduler);
    // Fully decoded, the value comes back whole, which shows the plus, ampersand and equals sign
    // were escaped in the query.
    EXPECT_EQ(QUrlQuery(odd.endpointURL()).queryItemValue("apikey", QUrl::FullyDecoded), "a+b&c=d");
}

TEST_F(RealtimeClientTest, HandshakeCarriesKeyInQueryAndHeader)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    ASSERT_EQ(server.handshakes.size(), 1u);
    const auto &handshake = server.handshakes[0];
    EXPECT_EQ(handshake.url.path(), "/realtime/v1/websocket");
    EXPECT_EQ(handshake.url.query(), "apikey=anon-key&vsn=1.0.0");
    EXPECT_EQ(handshake.header("apikey"), QByteArray("anon-key"));
}

TEST_F(RealtimeClientTest, JoinFrameAsTheServiceExpectsIt)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    const auto joins = server.framesWithEvent("phx_join");
    ASSERT_EQ(joins.size(), 1u);
    const Json expected = json::parse(R"({
        "topic": "realtime:card_data_changes", "event": "phx_join",
        "payload": {
            "config": {
                "broadcast": {"ack": false, "self": false},
                "presence": {"key": "", "enabled": false},
                "postgres_changes": [{"event": "*", "schema": "public", "table": "card_data"}],
                "private": false
            },
            "access_token": "user-token"
        },
        "ref": "1", "join_ref": "1"
    })");
    // Refs start at 1, and join_ref equals the join's own ref. access_token comes from the options
    // callback.
    EXPECT_EQ(joins[0].frame, expected) << json::dump(joins[0].frame);
    // Offset 1, right after the opening brace, means topic is serialized first.
    EXPECT_EQ(json::dump(joins[0].frame).find("\"topic\""), 1u); // the members in the usual order
}

TEST_F(RealtimeClientTest, SubscribeFailsOnRefusalAndAfterTheTimeOut)
{
    server.joinAnswer = FakeRealtimeServer::JoinAnswer::refuse;
    server.refusalReason = "You do not have permission to read from this channel";
    // A permission refusal comes back as the subscribe error but leaves the client connected and
    // not ended.
    EXPECT_EQ(connectAndSubscribe(), server.refusalReason);
    EXPECT_FALSE(client->hasEnded()); // not a token problem: the client stays usable
    EXPECT_TRUE(client->isConnected());

    server.joinAnswer = FakeRealtimeServer::JoinAnswer::stall;
    channel = client->channel("other");
    std::optional<std::string> error;
    bool done = false;
    channel->subscribe([&](std::optional<std::string> e) {
        done = true;
        error = e;
    });
    ASSERT_TRUE(test::waitUntil([&] { return server.framesWithEvent("phx_join").size() == 2; }));
    // The subscribe times out after 10 s on the scheduler: nothing has happened at 9999 ms, and
    // one more millisecond gives the time-out error.
    scheduler.advance(9999ms);
    test::settle();
    EXPECT_FALSE(done);
    scheduler.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(error, "Subscribe timed out");
}

TEST_F(RealtimeClientTest, AJoinRefusedForItsTokenEndsTheClient)
{
    server.joinAnswer = FakeRealtimeServer::JoinAnswer::refuse;
    // A refusal that blames the token ends the client: it closes normally with code 1000 and makes
    // no reconnect, even a minute later.
    server.refusalReason = "InvalidJWTToken: Token has expired 12 seconds ago";
    EXPECT_EQ(connectAndSubscribe(), server.refusalReason);
    EXPECT_TRUE(client->hasEnded());
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(server.closeCodes, std::vector<int> { 1000 });
    scheduler.advance(60s);
    test::settle();
    EXPECT_EQ(server.handshakes.size(), 1u); // no reconnect with a token that cannot pass
}

TEST_F(RealtimeClientTest, ARejoinRefusedForItsTokenEndsTheStreamAndTheClient)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    server.joinAnswer = FakeRealtimeServer::JoinAnswer::refuse;
    server.refusalReason = "Invalid JWT Token";
    // After the drop, the client reconnects once the 7 s delay passes and rejoins. The refused
    // rejoin ends both the consumer's stream and the client, with no third handshake.
    server.dropConnections();
    ASSERT_TRUE(test::waitUntil([&] { return !client->isConnected(); }));
    scheduler.advance(7s);
    ASSERT_TRUE(test::waitUntil([&] { return consumer.ended; }));
    EXPECT_TRUE(client->hasEnded());
    EXPECT_EQ(server.framesWithEvent("phx_join").size(), 2u);
    scheduler.advance(60s);
    test::settle();
    EXPECT_EQ(server.handshakes.size(), 2u);
}

TEST_F(RealtimeClientTest, DeliversOurChangesInArrivalOrder)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    // Only INSERT, UPDATE and DELETE on this topic, without another binding id, reach the stream.
    // The TRUNCATE, the other binding and the other topic are dropped, so exactly three events
    // arrive.
    server.injectChange(kTopic, "INSERT", Json { { "card_id", "a" } });
    server.injectChange(kTopic, "UPDATE", Json { { "card_id", "b" } }, Json { { "card_id", "b0" } });
    server.injectChange(kTopic, "UPDATE", Json { { "card_id", "foreign" } }, Json::object(),
                        std::vector<std::int64_t> { 1 }); // another subscriber's binding
    server.injectChange(kTopic, "TRUNCATE", Json::object()); // not a row change we know
    server.injectChange(kTopic, "DELETE", Json::object(), Json { { "card_id", "c" } });
    server.injectChange("realtime:elsewhere", "INSERT", Json { { "card_id", "x" } });
    ASSERT_TRUE(test::waitUntil([&] { return consumer.events.size() >= 3; }));
    test::settle();
    ASSERT_EQ(consumer.events.size(), 3u);
    EXPECT_EQ(consumer.events[0].type, RealtimeChangeEvent::Type::insert);
    EXPECT_EQ(consumer.events[0].record["card_id"], "a");
    EXPECT_EQ(consumer.events[1].type, RealtimeChangeEvent::Type::update);
    EXPECT_EQ(consumer.events[1].record["card_id"], "b");
    EXPECT_EQ(consumer.events[1].oldRecord["card_id"], "b0");
    EXPECT_EQ(consumer.events[2].type, RealtimeChangeEvent::Type::deletion);
    EXPECT_EQ(consumer.events[2].oldRecord["card_id"], "c");
    // A deletion carries only the old record.
    EXPECT_TRUE(consumer.events[2].record.empty());
    EXPECT_EQ(consumer.events[2].table, "card_data");
}

TEST_F(RealtimeClientTest, HeartbeatEveryIntervalAndAnUnansweredOneClosesTheSocket)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    // Heartbeats go out every 25 s: none at 24999 ms, then the first at 25 s with ref 2, following
    // the join's ref 1.
    scheduler.advance(24999ms);
    test::settle();
    EXPECT_TRUE(server.framesWithEvent("heartbeat").empty());
    scheduler.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return server.framesWithEvent("heartbeat").size() == 1; }));
    EXPECT_EQ(server.framesWithEvent("heartbeat")[0].frame,
              json::parse(R"({"topic": "phoenix", "event": "heartbeat", "payload": {}, "ref": "2"})"));
    test::settle(); // the answer arrives
    scheduler.advance(25s);
    ASSERT_TRUE(test::waitUntil([&] { return server.framesWithEvent("heartbeat").size() == 2; }));
    EXPECT_TRUE(client->isConnected());

    // With answers off, the third heartbeat goes unanswered. When the fourth falls due, the client
    // closes the socket instead of sending it and counts one reconnect attempt.
    server.answerHeartbeats = false;
    scheduler.advance(25s);
    ASSERT_TRUE(test::waitUntil([&] { return server.framesWithEvent("heartbeat").size() == 3; }));
    EXPECT_TRUE(client->isConnected());
    scheduler.advance(25s); // the next is due and the last went unanswered
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(server.framesWithEvent("heartbeat").size(), 3u);
    EXPECT_EQ(client->reconnectAttempts(), 1);
}

TEST_F(RealtimeClientTest, ReconnectsAfterADropAndRejoinsWithTheSameToken)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    server.dropConnections();
    ASSERT_TRUE(test::waitUntil([&] { return !client->isConnected(); }));
    // The reconnect delay is 7 s, so there is no new handshake at 6999 ms.
    scheduler.advance(6999ms);
    test::settle();
    EXPECT_EQ(server.handshakes.size(), 1u);
    scheduler.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return server.framesWithEvent("phx_join").size() == 2; }));
    const auto joins = server.framesWithEvent("phx_join");
    EXPECT_EQ(joins[1].connection, 1);
    // The rejoin repeats the join payload under a new ref and asks the options for the token
    // again, making two asks in all.
    EXPECT_EQ(joins[1].frame["payload"], joins[0].frame["payload"]);
    EXPECT_NE(joins[1].frame["ref"], joins[0].frame["ref"]);
    EXPECT_EQ(tokenAsks, 2);

    test::settle(); // the rejoin's answer with the new binding id
    server.injectChange(kTopic, "INSERT", Json { { "card_id", "after" } });
    ASSERT_TRUE(test::waitUntil([&] { return consumer.events.size() == 1; }));
    EXPECT_EQ(consumer.events[0].record["card_id"], "after");
    EXPECT_FALSE(consumer.ended);
    // A successful reconnect resets the attempt count to zero.
    EXPECT_EQ(client->reconnectAttempts(), 0);
}

TEST_F(RealtimeClientTest, GivesUpAfterFiveFailedAttempts)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    // With connections refused, each retry 7 s apart fails. After the fifth, the client ends, its
    // stream finishes and no scheduled work remains.
    server.refuseConnections(true);
    server.dropConnections();
    ASSERT_TRUE(test::waitUntil([&] { return client->reconnectAttempts() == 1; }));
    for (int attempt = 2; attempt <= 5; ++attempt) {
        scheduler.advance(7s);
        ASSERT_TRUE(test::waitUntil([&] { return client->reconnectAttempts() == attempt; })) << attempt;
    }
    EXPECT_FALSE(client->hasEnded());
    scheduler.advance(7s); // the fifth attempt fails too
    ASSERT_TRUE(test::waitUntil([&] { return client->hasEnded(); }));
    ASSERT_TRUE(test::waitUntil([&] { return consumer.ended; }));
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Once ended, the client makes no further attempt, even after connections are allowed again.
    server.refuseConnections(false);
    scheduler.advance(60s);
    test::settle();
    EXPECT_EQ(server.handshakes.size(), 1u);
}

TEST_F(RealtimeClientTest, UnsubscribeLeavesAndDisconnectClosesNormally)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    bool left = false;
    channel->unsubscribe([&] { left = true; });
    ASSERT_TRUE(test::waitUntil([&] { return left; }));
    const auto leaves = server.framesWithEvent("phx_leave");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].frame["topic"], kTopic);
    EXPECT_EQ(leaves[0].frame["payload"], Json::object());
    // The leave frame's join_ref matches the join's ref, and the stream ends once the channel has
    // left.
    EXPECT_EQ(leaves[0].frame["join_ref"], server.framesWithEvent("phx_join")[0].frame["ref"]);
    ASSERT_TRUE(test::waitUntil([&] { return consumer.ended; }));

    client->disconnect();
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(server.closeCodes, std::vector<int> { 1000 });
    EXPECT_FALSE(client->isConnected());
    scheduler.advance(60s);
    test::settle();
    EXPECT_EQ(server.handshakes.size(), 1u); // our own close is not a drop
}

TEST_F(RealtimeClientTest, DisconnectEndsTheStreamOfAJoinedChannel)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    // Disconnecting the client ends the stream of a channel that had joined.
    client->disconnect();
    ASSERT_TRUE(test::waitUntil([&] { return consumer.ended; }));
    // The channel outlives its client safely.
    client.reset();
    bool left = false;
    channel->unsubscribe([&] { left = true; });
    ASSERT_TRUE(test::waitUntil([&] { return left; }));
}

TEST_F(RealtimeClientTest, PlainSocketOnlyToThisMachine)
{
    const std::pair<const char *, bool> cases[] = {
        { "ws://example.com/realtime/v1", false }, { "ws://192.168.1.10:4000/realtime/v1", false },
        { "ws://localhost.evil.com/realtime/v1", false }, { "http://example.com/realtime/v1", false },
        { "wss://example.com/realtime/v1", true },  { "ws://localhost:4000/realtime/v1", true },
        { "ws://127.0.0.1/realtime/v1", true },     { "ws://[::1]:4000/realtime/v1", true },
    };
    for (const auto &[url, allowed] : cases) {
        const auto refusal = realtimeURLRefusal(QUrl(url));
        EXPECT_EQ(!refusal, allowed) << url;
        EXPECT_EQ(refusal.value_or("Connection must use HTTPS"), "Connection must use HTTPS") << url;
    }

    // The client itself refuses too: its subscribe fails with the message, nothing is opened.
    client = makeClient(QUrl(QStringLiteral("ws://192.0.2.1:%1/realtime/v1").arg(server.port())));
    channel = client->channel("card_data_changes");
    channel->postgresChanges("public", "card_data");
    std::optional<std::string> error;
    channel->subscribe([&](std::optional<std::string> e) { error = e.value_or("none"); });
    ASSERT_TRUE(test::waitUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error, "Connection must use HTTPS");
    EXPECT_EQ(tokenAsks, 0);
}

TEST(RealtimeChangeStream, KeepsOrderAndBoundsWhatWaits)
{
    RealtimeChangeStream stream;
    // Delivering kMaxPending plus two changes with nobody reading drops the two oldest. The first
    // change read therefore has n equal to 2.
    for (std::size_t i = 0; i < RealtimeChangeStream::kMaxPending + 2; ++i) {
        RealtimeChangeEvent event;
        event.record = Json { { "n", i } };
        stream.deliver(std::move(event));
    }
    EXPECT_EQ(stream.droppedCount(), 2u);
    std::optional<RealtimeChangeEvent> first;
    stream.next([&](std::optional<RealtimeChangeEvent> event) { first = std::move(event); });
    EXPECT_FALSE(first); // never from inside next()
    ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->record["n"], 2); // the two oldest went

    // After finish, deliveries are ignored. After cancel, a later next() is never called back, not
    // even with the end.
    stream.finish();
    stream.deliver(RealtimeChangeEvent {}); // ignored after the end
    stream.cancel();
    bool answered = false;
    stream.next([&](std::optional<RealtimeChangeEvent>) { answered = true; });
    test::settle();
    EXPECT_FALSE(answered); // a cancelled iteration hears nothing more
}

namespace {

// A self-signed certificate for 127.0.0.1, made once with the openssl CLI.
struct SelfSigned
{
    QTemporaryDir dir;
    QSslCertificate certificate;
    QSslKey key;
};

const SelfSigned &selfSigned()
{
    // Made on first use and kept for the life of the process. A failed openssl run is reported as
    // a test failure, and the certificate then stays null, which the TLS test's ASSERT catches.
    static SelfSigned *made = [] {
        auto *s = new SelfSigned;
        QProcess openssl;
        openssl.setWorkingDirectory(s->dir.path());
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        // An EC P-256 key with no passphrase, valid for two days, for CN and IP subjectAltName
        // 127.0.0.1.
        openssl.start("openssl", { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                   "-nodes", "-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj",
                                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" });
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            ADD_FAILURE() << openssl.readAll().toStdString();
        QFile pem(s->dir.filePath("self.pem"));
        QFile key(s->dir.filePath("self.key"));
        if (pem.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            s->certificate = QSslCertificate(pem.readAll(), QSsl::Pem);
            s->key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
        }
        return s;
    }();
    return *made;
}

} // namespace

TEST(RealtimeClientTLS, AnUntrustedCertificateIsNeverAcceptedAndATestCAIsTrusted)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    const SelfSigned &pki = selfSigned();
    ASSERT_FALSE(pki.certificate.isNull());
    FakeRealtimeServer server;
    ASSERT_TRUE(server.startTLS({ pki.certificate }, pki.key));
    FakeScheduler scheduler;

    // Without the extra CA the TLS handshake fails and no websocket handshake reaches the server;
    // with it the connect succeeds. The connect callback runs in both cases, so the wait ends
    // either way.
    for (const bool trusted : { false, true }) {
        RealtimeClient::Options options;
        options.apiKey = "anon-key";
        if (trusted)
            options.extraCACertificates = { pki.certificate };
        WebSocketRealtimeClient client(server.socketURL(), options, scheduler);
        bool done = false;
        client.connect([&] { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; })) << trusted;
        EXPECT_EQ(client.isConnected(), trusted);
        EXPECT_EQ(server.handshakes.size(), trusted ? 1u : 0u);
        client.disconnect();
    }
}

TEST_F(RealtimeClientTest, CallbacksMayDropTheLastReferences)
{
    ASSERT_EQ(connectAndSubscribe(), std::nullopt);
    // The consumer lets go of everything from inside its handler.
    consumer.stream->next([&](std::optional<RealtimeChangeEvent>) {
        consumer.stream.reset();
        channel.reset();
        client.reset();
    });
    server.injectChange(kTopic, "INSERT", Json { { "card_id", "a" } });
    ASSERT_TRUE(test::waitUntil([&] { return !client; }));
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 0; }));

    // And a subscribe completion that drops its client.
    client = makeClient(server.socketURL());
    channel = client->channel("card_data_changes");
    channel->postgresChanges("public", "card_data");
    bool done = false;
    // This completion drops both the client and the channel; the settle afterwards lets any work
    // still queued on them run.
    channel->subscribe([&](std::optional<std::string>) {
        client.reset();
        channel.reset();
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    test::settle();
}
