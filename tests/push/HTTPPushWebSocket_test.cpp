#include "fakes/FakeScheduler.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/HTTPPushServer.h"
#include "push/HTTPPushWebSocket.h"
#include "push/WebSocketCodec.h"
#include "support/EventLoop.h"

#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <string>
#include <vector>

using namespace quillpane;
using test::waitUntil;

namespace {

// A masked client text frame (what a conforming client sends).
std::string clientText(const std::string &payload, std::uint8_t firstByte = 0x81)
{
    std::string frame = WebSocketCodec::encodeFrame(firstByte & 0x0F, payload);
    frame[0] = static_cast<char>(firstByte);
    const std::size_t header = frame.size() - payload.size();
    frame[1] = static_cast<char>(frame[1] | 0x80);
    const std::string key = "\x0A\x0B\x0C\x0D";
    std::string out = frame.substr(0, header) + key;
    for (std::size_t i = 0; i < payload.size(); ++i)
        out.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
    return out;
}

struct WebSocketFixture : ::testing::Test
{
    FakeScheduler scheduler; // the body budget's, where a test sets it; outlives the server
    HTTPPushServer server { 0 };
    std::vector<std::string> cards { "alpha", "beta", "alpha" };
    HTTPPushWebSocket webSocket { server, [this] {
                                     return cards;
                                 } };
    std::vector<PushData> pushes;

    void SetUp() override
    {
        webSocket.setOnDataReceived([this](const PushData &data) {
            pushes.push_back(data);
            for (const auto &id : cards) {
                if (id == data.card)
                    return PushResponse::success(data.card);
            }
            return PushResponse::failure("Card '" + data.card + "' not found. Create it in Quillpane first.");
        });
        ASSERT_TRUE(server.start(nullptr));
    }

    std::string handshake(const std::string &extraHeaders = {}) const
    {
        return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + extraHeaders + "\r\n";
    }

    // Opens a raw connection and completes the handshake; the 101 answer is cleared.
    std::unique_ptr<test::LoopbackClient> rawClient()
    {
        auto client = std::make_unique<test::LoopbackClient>(server.port());
        client->send(handshake("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"));
        EXPECT_TRUE(waitUntil([&] { return client->text().find("\r\n\r\n") != std::string::npos; }));
        EXPECT_EQ(client->text(),
                  "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
        client->received.clear();
        return client;
    }

    // Reads the server's frames from what a raw client received.
    static std::vector<WebSocketCodec::Event> framesOf(const test::LoopbackClient &client)
    {
        WebSocketCodec codec(WebSocketCodec::Sender::server);
        codec.append(client.text());
        std::vector<WebSocketCodec::Event> events;
        while (auto e = codec.next())
            events.push_back(*e);
        return events;
    }
};

} // namespace

TEST_F(WebSocketFixture, LibraryClientHandshakesListsPushesAndCloses)
{
    QWebSocket client;
    std::vector<QString> replies;
    bool ponged = false;
    QObject::connect(&client, &QWebSocket::textMessageReceived,
                     [&](const QString &m) { replies.push_back(m); });
    QObject::connect(&client, &QWebSocket::pong, [&] { ponged = true; });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.port())));
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(webSocket.connectionCount(), 1u);

    client.sendTextMessage(R"({"action":"list"})");
    client.sendTextMessage(R"({"action":"push","card":"beta","value":42,"title":"T"})");
    client.sendTextMessage(R"({"action":"push","card":"nope","value":1})");
    client.sendTextMessage(R"({"action":"subscribe"})");
    client.sendTextMessage(R"({"action":"push","value":1})"); // no card: no reply
    client.sendTextMessage(R"({"action":"delete"})");
    client.sendTextMessage("not json");
    client.ping();
    ASSERT_TRUE(waitUntil([&] { return replies.size() >= 6 && ponged; }));

    EXPECT_EQ(replies[0], R"({"cards":["alpha","beta","alpha"]})");
    EXPECT_TRUE(replies[1].startsWith(R"({"status":"ok","card":"beta","timestamp":")"))
        << replies[1].toStdString();
    EXPECT_TRUE(replies[2].startsWith(
        R"({"status":"error","message":"Card 'nope' not found. Create it in Quillpane first.","timestamp":")"))
        << replies[2].toStdString();
    EXPECT_EQ(replies[3], R"({"status":"ok","message":"Subscriptions not yet implemented"})");
    EXPECT_EQ(replies[4], R"({"status":"error","message":"Invalid JSON"})");
    EXPECT_EQ(replies[5], R"({"status":"error","message":"Invalid JSON"})");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].card, "beta");
    EXPECT_EQ(pushes[0].title, "T");
    ASSERT_TRUE(pushes[0].value && pushes[0].value->integer());
    EXPECT_EQ(*pushes[0].value->integer(), 42);

    // The server answers the close and releases the connection.
    bool disconnected = false;
    QObject::connect(&client, &QWebSocket::disconnected, [&] { disconnected = true; });
    client.close();
    ASSERT_TRUE(waitUntil([&] { return disconnected && server.connectionCount() == 0; }));
    EXPECT_EQ(client.closeCode(), QWebSocketProtocol::CloseCodeNormal);
    EXPECT_EQ(webSocket.connectionCount(), 0u);
    EXPECT_EQ(replies.size(), 6u);
}

TEST_F(WebSocketFixture, MessagesSplitAcrossWritesOrSharingOneWriteAreAllAnswered)
{
    auto client = rawClient();
    const std::string list = clientText(R"({"action":"list"})");
    const std::string sub = clientText(R"({"action":"subscribe"})");
    // One message in three writes, the split falling inside the header and the payload.
    client->send(list.substr(0, 1));
    client->send(list.substr(1, 6));
    client->send(list.substr(7));
    // Three messages in one write, then one longer than a single read.
    client->send(sub + list + sub);
    const std::string big = R"({"action":"push","card":"alpha","title":")" + std::string(100000, 't') + "\"}";
    client->send(clientText(big));
    ASSERT_TRUE(waitUntil([&] { return framesOf(*client).size() >= 5; }));
    const auto frames = framesOf(*client);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].payload, R"({"cards":["alpha","beta","alpha"]})");
    EXPECT_EQ(frames[1].payload, R"({"status":"ok","message":"Subscriptions not yet implemented"})");
    EXPECT_EQ(frames[2].payload, frames[0].payload);
    EXPECT_EQ(frames[3].payload, frames[1].payload);
    EXPECT_NE(frames[4].payload.find(R"("card":"alpha")"), std::string::npos);
    ASSERT_EQ(pushes.size(), 1u);
    // Read whole, then cut as a card keeps a text.
    EXPECT_EQ(*pushes[0].title, std::string(pushbounds::kMaxTextBytes - pushbounds::kCutMark.size(), 't') +
                  std::string(pushbounds::kCutMark));
}

// A large message is decoded off the server's thread: meanwhile other connections are
// answered, and the messages after it on its own connection wait for its reply.
TEST_F(WebSocketFixture, ALargeMessageIsDecodedAsideAndItsConnectionStaysInOrder)
{
    std::vector<std::function<void()>> decodes; // run here, as the worker would
    server.bodyDecoder().setRunner([&decodes](std::function<void()> work) { decodes.push_back(std::move(work)); });
    auto client = rawClient();
    const std::string big = R"({"action":"push","card":"alpha","title":")" +
        std::string(PushBodyDecoder::kInPlaceBytes, 't') + "\"}";
    client->send(clientText(big) + clientText(R"({"action":"list"})"));
    ASSERT_TRUE(waitUntil([&] { return decodes.size() == 1; }));

    test::LoopbackClient other(server.port());
    other.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n");
    ASSERT_TRUE(other.waitClosed());
    EXPECT_EQ(other.text().rfind("HTTP/1.1 404 ", 0), 0u); // no routes here, but answered
    test::settle();
    EXPECT_TRUE(framesOf(*client).empty());
    EXPECT_TRUE(pushes.empty());

    decodes.front()();
    ASSERT_TRUE(waitUntil([&] { return framesOf(*client).size() >= 2; }));
    const auto frames = framesOf(*client);
    EXPECT_NE(frames[0].payload.find(R"("card":"alpha")"), std::string::npos) << frames[0].payload;
    EXPECT_EQ(frames[1].payload, R"({"cards":["alpha","beta","alpha"]})");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].title->size(), pushbounds::kMaxTextBytes); // cut as a card keeps a text
    EXPECT_EQ(decodes.size(), 1u); // the small one was read in place
}

// Messages share the server's body budget with HTTP bodies: past it a message is not read
// until the one before it is answered, while small messages are still answered.
TEST_F(WebSocketFixture, PastTheBodyBudgetAMessageWaitsUnread)
{
    std::vector<std::function<void()>> decodes; // run here, as the worker would
    server.bodyDecoder().setRunner([&decodes](std::function<void()> work) { decodes.push_back(std::move(work)); });
    const std::string big = R"({"action":"push","card":"alpha","title":")" +
        std::string(PushBodyDecoder::kInPlaceBytes, 't') + "\"}";
    server.bodyBudget().setLimit(big.size() + 1000);
    auto first = rawClient();
    auto second = rawClient();
    first->send(clientText(big));
    ASSERT_TRUE(waitUntil([&] { return decodes.size() == 1; }));
    EXPECT_EQ(server.bodyBudget().used(), big.size());
    second->send(clientText(big));
    test::settle();
    EXPECT_EQ(server.bodyBudget().waiting(), 1u);
    EXPECT_LT(webSocket.bufferedBytes(), big.size()) << "its bytes stay in the kernel";

    auto other = rawClient();
    other->send(clientText(R"({"action":"list"})"));
    ASSERT_TRUE(waitUntil([&] { return framesOf(*other).size() == 1; }));

    decodes[0]();
    ASSERT_TRUE(waitUntil([&] { return decodes.size() == 2; }));
    EXPECT_EQ(framesOf(*first).size(), 1u);
    EXPECT_TRUE(framesOf(*second).empty());
    decodes[1]();
    ASSERT_TRUE(waitUntil([&] { return framesOf(*second).size() == 1; }));
    EXPECT_NE(framesOf(*second)[0].payload.find(R"("card":"alpha")"), std::string::npos);
    EXPECT_EQ(pushes.size(), 2u);
    EXPECT_EQ(server.bodyBudget().used(), 0u);

    // Kept waiting past the request time-out: closed with 1013 (try again later), as a request
    // over HTTP is answered 503.
    first->send(clientText(big));
    ASSERT_TRUE(waitUntil([&] { return decodes.size() == 3; }));
    server.setRequestTimeout(std::chrono::milliseconds(50));
    auto late = rawClient();
    late->send(clientText(big));
    ASSERT_TRUE(waitUntil([&] { return late->received.size() >= 4; }));
    EXPECT_EQ(late->text(), std::string("\x88\x02\x03\xF5", 4));
    EXPECT_EQ(server.bodyBudget().waiting(), 0u);
    decodes[2]();
    ASSERT_TRUE(waitUntil([&] { return framesOf(*first).size() == 2; }));
    EXPECT_EQ(server.bodyBudget().used(), 0u);
    EXPECT_EQ(pushes.size(), 3u);
}

// A message holds its share of the body budget only for so long, however it got it: it must come
// whole within the request time-out, and one that stalls while others wait for room is closed
// with 1013 (try again later), its room going to the waiting one.
TEST_F(WebSocketFixture, AMessageHoldingAShareThatStallsOrRunsOutOfTimeIsClosed)
{
    std::vector<std::function<void()>> decodes; // run here, as the worker would
    server.bodyDecoder().setRunner([&decodes](std::function<void()> work) { decodes.push_back(std::move(work)); });
    server.bodyBudget().setScheduler(&scheduler);
    const std::string big = R"({"action":"push","card":"alpha","title":")" +
        std::string(PushBodyDecoder::kInPlaceBytes, 't') + "\"}";
    const std::string frame = clientText(big);
    const std::string tryAgainLater("\x88\x02\x03\xF5", 4);
    server.bodyBudget().setLimit(big.size() + 1000);

    // A share taken at once, then nothing more sent while another message waits.
    auto stalled = rawClient();
    auto waiting = rawClient();
    stalled->send(frame.substr(0, frame.size() / 2));
    EXPECT_EQ(server.bodyBudget().used(), big.size());
    waiting->send(frame);
    EXPECT_EQ(server.bodyBudget().waiting(), 1u);
    scheduler.advance(PushBodyBudget::kStallCheck * PushBodyBudget::kStallChecks);
    ASSERT_TRUE(waitUntil([&] { return stalled->received.size() >= 4; }));
    EXPECT_EQ(stalled->text(), tryAgainLater);
    ASSERT_TRUE(waitUntil([&] { return decodes.size() == 1; }));

    // A share that had to wait: its time starts once it is let in.
    auto late = rawClient();
    late->send(frame.substr(0, frame.size() / 2));
    EXPECT_EQ(server.bodyBudget().waiting(), 1u);
    server.setRequestTimeout(std::chrono::milliseconds(50));
    decodes[0]();
    ASSERT_TRUE(waitUntil([&] { return framesOf(*waiting).size() == 1; }));
    EXPECT_NE(framesOf(*waiting)[0].payload.find(R"("card":"alpha")"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return late->received.size() >= 4; }));
    EXPECT_EQ(late->text(), tryAgainLater);
    EXPECT_EQ(server.bodyBudget().used(), 0u);
    EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(WebSocketFixture, FramesThatCameWithTheHandshakeAreRead)
{
    test::LoopbackClient client(server.port());
    client.send(handshake("SEC-WEBSOCKET-KEY: x:y:dGhlIHNhbXBsZSBub25jZQ==\r\n") +
                clientText(R"({"action":"list"})"));
    ASSERT_TRUE(waitUntil([&] { return client.text().find("alpha") != std::string::npos; }));
    // Capitals in the name, further colons before the key: the text after the last one counts.
    EXPECT_NE(client.text().find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
              std::string::npos);
}

TEST_F(WebSocketFixture, PingGetsPongAndEmptyCloseGetsCloseAndRelease)
{
    auto client = rawClient();
    client->send(clientText("abc", 0x89));
    // A pong is no data frame: read it from the raw bytes.
    ASSERT_TRUE(waitUntil([&] { return client->received.size() >= 5; }));
    EXPECT_EQ(static_cast<unsigned char>(client->received[0]), 0x8A);
    EXPECT_EQ(client->text().substr(2), "abc");

    client->received.clear();
    client->send(clientText("", 0x88));
    ASSERT_TRUE(client->waitClosed());
    EXPECT_EQ(client->text(), std::string("\x88\x02\x03\xE8", 4));
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0 && webSocket.connectionCount() == 0; }));
}

TEST_F(WebSocketFixture, FrameOverTheSizeBoundIsClosedWith1009AndTheRestDrained)
{
    auto client = rawClient();
    // Announces 16 MiB + 1 and goes on sending it.
    client->send(std::string("\x81\xFF\x00\x00\x00\x00\x01\x00\x00\x01", 10) + "\x01\x02\x03\x04");
    ASSERT_TRUE(waitUntil([&] { return client->received.size() >= 4; }));
    EXPECT_EQ(client->text(), std::string("\x88\x02\x03\xF1", 4)); // 1009: message too big
    // What the peer still writes is read and dropped, so it gets to read the close.
    client->send(std::string(1024 * 1024, 'z'));
    EXPECT_FALSE(client->closed);
    EXPECT_EQ(webSocket.bufferedBytes(), 0u);
    client->socket->disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0 && webSocket.connectionCount() == 0; }));
    EXPECT_TRUE(pushes.empty());
}

TEST_F(WebSocketFixture, FramesBreakingTheRulesCloseWith1002AndPushNothing)
{
    struct Case
    {
        const char *name;
        std::string frames;
    };
    const std::string list = R"({"action":"list"})";
    const std::string push = R"({"action":"push","card":"alpha","value":1})";
    const std::vector<Case> cases {
        { "ping of 126 bytes", clientText(std::string(126, 'p'), 0x89) },
        { "header of a 1 MiB ping", std::string("\x89\xFF\x00\x00\x00\x00\x00\x10\x00\x00", 10) },
        { "fragmented ping", clientText("a", 0x09) + clientText("b", 0x80) },
        { "lone continuation", clientText(push, 0x80) },
        { "text inside a fragmented message", clientText(push.substr(0, 5), 0x01) + clientText(push, 0x81) },
        { "reserved bit", clientText(push, 0xC1) },
        { "reserved opcode", clientText(push, 0x83) },
        { "unmasked text", WebSocketCodec::encodeText(push) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto client = rawClient();
        client->send(c.frames + clientText(list));
        ASSERT_TRUE(waitUntil([&] { return client->received.size() >= 4; }));
        EXPECT_EQ(client->text(), std::string("\x88\x02\x03\xEA", 4)); // 1002: protocol error
        client->socket->disconnectFromHost();
        EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
    }
    EXPECT_TRUE(pushes.empty());
}

TEST_F(WebSocketFixture, TextThatIsNotUtf8ClosesWith1007WhileSuchBinaryIsIgnored)
{
    const std::string invalid = "{\"action\":\"push\",\"card\":\"alpha\",\"value\":\"\xC3\x28\"}";
    auto binary = rawClient();
    binary->send(clientText(invalid, 0x82) + clientText(R"({"action":"list"})"));
    ASSERT_TRUE(waitUntil([&] { return !framesOf(*binary).empty(); }));
    const auto answers = framesOf(*binary);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, WebSocketCodec::Event::Kind::Message);
    EXPECT_EQ(answers[0].payload, R"({"cards":["alpha","beta","alpha"]})");

    auto text = rawClient();
    // Split over two fragments, the second one breaking the encoding.
    text->send(clientText(invalid.substr(0, 30), 0x01) + clientText(invalid.substr(30), 0x80) +
               clientText(R"({"action":"list"})"));
    ASSERT_TRUE(waitUntil([&] { return text->received.size() >= 4; }));
    EXPECT_EQ(text->text(), std::string("\x88\x02\x03\xEF", 4)); // 1007: invalid payload data
    EXPECT_TRUE(pushes.empty());
}

TEST_F(WebSocketFixture, ConnectionAndBufferCaps)
{
    // Handshakes past the connection cap are refused; open ones stay.
    std::vector<std::unique_ptr<test::LoopbackClient>> open;
    for (std::size_t i = 0; i < HTTPPushWebSocket::kMaxConnections; ++i) {
        open.push_back(std::make_unique<test::LoopbackClient>(server.port()));
        open.back()->socket->write(handshake("Sec-WebSocket-Key: k\r\n").c_str());
    }
    ASSERT_TRUE(waitUntil([&] { return webSocket.connectionCount() == HTTPPushWebSocket::kMaxConnections; }));
    test::LoopbackClient refused(server.port());
    refused.send(handshake("Sec-WebSocket-Key: k\r\n"));
    ASSERT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.text().substr(0, refused.text().find("\r\n")), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(refused.text().find("Too many connections"), std::string::npos);
    open.clear();
    ASSERT_TRUE(waitUntil([&] { return webSocket.connectionCount() == 0; }));

    // Past the byte budget the connection holding the most is closed with 1013.
    webSocket.setBufferLimit(300000);
    auto small = rawClient();
    auto large = rawClient();
    const std::string part = clientText(std::string(200000, 'x'), 0x81);
    small->send(part.substr(0, 150000));
    large->send(part.substr(0, 190000));
    ASSERT_TRUE(waitUntil([&] { return large->received.size() >= 4; }));
    EXPECT_EQ(large->text(), std::string("\x88\x02\x03\xF5", 4));
    EXPECT_TRUE(small->received.isEmpty());
    EXPECT_EQ(webSocket.bufferedBytes(), 150000u);
    small->send(part.substr(150000) + clientText(R"({"action":"subscribe"})"));
    ASSERT_TRUE(waitUntil([&] { return framesOf(*small).size() >= 2; }));
    EXPECT_EQ(webSocket.bufferedBytes(), 0u);
}

TEST_F(WebSocketFixture, HandshakeRefusals)
{
    struct Case
    {
        std::string request;
        std::string statusLine;
        std::string header = {}; // a line the answer carries
    };
    const std::string port = std::to_string(server.port());
    const std::vector<Case> cases {
        { handshake(), "HTTP/1.1 400 Bad Request" }, // no key
        { handshake("Sec-WebSocket-Key: k\r\nOrigin: http://example.com\r\n"), "HTTP/1.1 403 Forbidden" },
        { "GET /ws HTTP/1.1\r\nHost: evil.example:" + port +
              "\r\nUpgrade: websocket\r\nSec-WebSocket-Key: k\r\n\r\n",
          "HTTP/1.1 403 Forbidden" },
        { handshake("Sec-WebSocket-Key: k\r\nSec-WebSocket-Version: 8\r\n"), "HTTP/1.1 426 Upgrade Required",
          "\r\nSec-WebSocket-Version: 13\r\n" },
    };
    for (const auto &c : cases) {
        test::LoopbackClient client(server.port());
        client.send(c.request);
        ASSERT_TRUE(client.waitClosed()) << c.request;
        EXPECT_EQ(client.text().substr(0, client.text().find("\r\n")), c.statusLine) << c.request;
        EXPECT_NE(client.text().find(c.header), std::string::npos) << client.text();
    }
    EXPECT_EQ(webSocket.connectionCount(), 0u);
}

TEST_F(WebSocketFixture, StoppingTheServerReleasesUpgradedConnections)
{
    auto client = rawClient();
    EXPECT_EQ(webSocket.connectionCount(), 1u);
    server.stop();
    ASSERT_TRUE(client->waitClosed());
    EXPECT_TRUE(waitUntil([&] { return webSocket.connectionCount() == 0; }));
}

// The WebSocket side may go before the server that owns its sockets: nothing it left running,
// such as the time limit of a message holding a share, calls back into it.
TEST(HTTPPushWebSocketGone, BeforeTheServerLeavesNothingRunning)
{
    HTTPPushServer server(0);
    ASSERT_TRUE(server.start(nullptr));
    server.setRequestTimeout(std::chrono::milliseconds(50));
    auto webSocket = std::make_unique<HTTPPushWebSocket>(server, [] { return std::vector<std::string>(); });
    test::LoopbackClient client(server.port());
    client.send("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                "dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return client.text().find("\r\n\r\n") != std::string::npos; }));
    const std::string frame = clientText(std::string(PushBodyBudget::kFreeBytes * 2, 'x'));
    client.send(frame.substr(0, frame.size() / 2));
    ASSERT_TRUE(waitUntil([&] { return server.bodyBudget().used() > 0; }));

    webSocket.reset();
    EXPECT_EQ(server.bodyBudget().used(), 0u);
    // Started after the message's time limit, and longer: it fires after that limit would have.
    bool passed = false;
    QTimer::singleShot(std::chrono::milliseconds(500), [&] { passed = true; });
    ASSERT_TRUE(waitUntil([&] { return passed; }));
    EXPECT_EQ(server.connectionCount(), 1u);
}
