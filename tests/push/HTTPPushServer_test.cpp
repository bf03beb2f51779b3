#include "model/records/PushResponse.h"
#include "push/HTTPPushServer.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

using test::settle;
using test::waitUntil;
using Client = test::LoopbackClient;

struct Fixture : ::testing::Test
{
    HTTPPushServer server { 0 };
    std::vector<HTTPRequest> routed;
    std::vector<HTTPConnection> pending; // handles kept by the "later" route

    void SetUp() override
    {
        server.setRouteHandler([this](const HTTPRequest &request, const HTTPConnection &connection) {
            routed.push_back(request);
            if (request.path == "/later") {
                connection.setLongLived(true);
                pending.push_back(connection);
                return;
            }
            connection.sendResponse(200, request.body.value_or("<none>"), "text/plain");
        });
        ASSERT_TRUE(server.start(nullptr));
        ASSERT_TRUE(server.isRunning());
        ASSERT_NE(server.port(), 0);
    }

    std::string exchange(const std::string &bytes)
    {
        Client client(server.port());
        client.send(bytes);
        EXPECT_TRUE(client.waitClosed()) << bytes.substr(0, 80);
        return client.text();
    }
};

std::string statusLine(const std::string &response)
{
    return response.substr(0, response.find("\r\n"));
}

std::string bodyOf(const std::string &response)
{
    const auto pos = response.find("\r\n\r\n");
    return pos == std::string::npos ? std::string() : response.substr(pos + 4);
}

} // namespace

TEST_F(Fixture, RequestSplitAcrossWritesIsAssembledAndAnsweredOnce)
{
    Client client(server.port());
    client.send("POST /push HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()));
    client.send("\r\nContent-Length: 8\r\n\r");
    client.send("\n{\"a\":");
    EXPECT_TRUE(routed.empty()); // body still incomplete
    client.send("12}");
    ASSERT_TRUE(client.waitClosed()) << client.text() << " routed " << routed.size();

    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0], (HTTPRequest { "POST", "/push", "{\"a\":12}" }));
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(client.text(),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n"
              "Connection: close\r\nAccess-Control-Allow-Origin: http://127.0.0.1:" +
                  port + "\r\n\r\n{\"a\":12}");
    EXPECT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));
}

TEST_F(Fixture, BadRequestsGetTheirAnswer)
{
    struct Case
    {
        std::string bytes;
        std::string status;
        std::string body; // prefix
    };
    const std::vector<Case> cases = {
        { "GET\r\n\r\n", "HTTP/1.1 400 Bad Request", "Invalid request" },
        { "GET /\xff\xfe HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "Invalid request encoding" },
        { "POST /push HTTP/1.1\r\nContent-Length: 16777217\r\n\r\n", "HTTP/1.1 400 Bad Request",
          "Request too large" },
        { "GET / HTTP/1.1\r\n" + std::string(70 * 1024, 'x'), "HTTP/1.1 400 Bad Request",
          "Request too large" },
        { "POST /push HTTP/1.1\r\nHost: evil.example\r\n\r\n{}", "HTTP/1.1 403 Forbidden",
          "{\"status\":\"error\",\"message\":\"Forbidden" },
        { "POST /push HTTP/1.1\r\nOrigin: null\r\n\r\n{}", "HTTP/1.1 403 Forbidden",
          "{\"status\":\"error\",\"message\":\"Forbidden" },
        { "GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "HTTP/1.1 404 Not Found",
          "Not found" },
        // Lengths that leave the body's end unknown.
        { "POST /push HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}", "HTTP/1.1 400 Bad Request",
          "Invalid request" },
        { "POST /push HTTP/1.1\r\nContent-Length: -1\r\n\r\n{}", "HTTP/1.1 400 Bad Request", "Invalid request" },
        { "POST /push HTTP/1.1\r\nContent-Length: +14\r\n\r\n{}", "HTTP/1.1 400 Bad Request", "Invalid request" },
        { "POST /push HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n{}", "HTTP/1.1 400 Bad Request",
          "Invalid request" },
    };
    for (const auto &c : cases) {
        const std::string response = exchange(c.bytes);
        EXPECT_EQ(statusLine(response), c.status) << c.bytes.substr(0, 60);
        EXPECT_EQ(bodyOf(response).rfind(c.body, 0), 0u) << response;
    }
    EXPECT_TRUE(routed.empty());
}

TEST_F(Fixture, NoRouteHandlerAnswersNotFound)
{
    server.setRouteHandler(nullptr);
    const std::string response = exchange("GET /health HTTP/1.1\r\n\r\n");
    EXPECT_EQ(statusLine(response), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(bodyOf(response), "Not found");
}

TEST_F(Fixture, PipelinedSecondRequestIsNotAnswered)
{
    // The first body is exactly its announced length; the answer closes the connection.
    const std::string second = "POST /b HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"v\":2}";
    const std::string response =
        exchange("POST /a HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"v\":1}" + second + second);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].path, "/a");
    EXPECT_EQ(routed[0].body, "{\"v\":1}");
    EXPECT_EQ(statusLine(response), "HTTP/1.1 200 OK");
    EXPECT_NE(response.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_EQ(bodyOf(response), "{\"v\":1}");
}

TEST_F(Fixture, PeerClosingBeforeTheHeadGetsNoAnswer)
{
    Client client(server.port());
    client.send("POST /push HTTP/1.1\r\nContent-Len");
    EXPECT_EQ(server.connectionCount(), 1u);
    client.socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));
    EXPECT_TRUE(routed.empty());
    EXPECT_TRUE(client.received.isEmpty());
}

// A peer that shuts down its sending side once the request is out (nc -N, scripts).
TEST_F(Fixture, HalfClosedPeer)
{
    struct Case
    {
        std::string request;
        std::string body;
        bool answered;
    };
    const Case cases[] = {
        { "POST /push HTTP/1.1\r\nContent-Length: 12\r\n\r\n{\"card\":\"x\"}", "{\"card\":\"x\"}", true },
        // Fewer body bytes than announced: handled with what arrived, and answered all the same.
        { "POST /push HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"card\"", "{\"card\"", true },
    };
    for (const auto &c : cases) {
        routed.clear();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, c.request.data(), c.request.size(), 0), static_cast<ssize_t>(c.request.size()));
        ::shutdown(fd, SHUT_WR);
        EXPECT_TRUE(waitUntil([this] { return !routed.empty(); })) << c.request;
        ASSERT_EQ(routed.size(), 1u);
        EXPECT_EQ(routed[0].body, c.body);
        EXPECT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));
        if (c.answered) {
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            ASSERT_GT(n, 0);
            EXPECT_EQ(statusLine(std::string(buffer, static_cast<std::size_t>(n))), "HTTP/1.1 200 OK");
        }
        ::close(fd);
    }
}

TEST_F(Fixture, SlowRequestTimesOutButLongLivedConnectionStays)
{
    server.setRequestTimeout(50ms);
    Client waiting(server.port());
    waiting.send("GET /later HTTP/1.1\r\n\r\n");
    ASSERT_EQ(pending.size(), 1u);

    Client slow(server.port());
    slow.send("POST /push HTTP/1.1\r\nContent-Length: 5\r\n\r\nab");
    ASSERT_TRUE(slow.waitClosed());
    EXPECT_TRUE(slow.received.isEmpty());
    EXPECT_EQ(routed.size(), 1u); // only /later

    // The long-lived one outlived the time-out and can still be answered.
    settle();
    EXPECT_FALSE(waiting.closed);
    ASSERT_TRUE(pending[0].isOpen());
    pending[0].sendPushResponse(200, PushResponse { "ok", "c", std::nullopt, "2025-01-31T12:34:56Z", false });
    ASSERT_TRUE(waiting.waitClosed());
    EXPECT_EQ(bodyOf(waiting.text()),
              "{\"status\":\"ok\",\"card\":\"c\",\"timestamp\":\"2025-01-31T12:34:56Z\"}");
    EXPECT_FALSE(pending[0].isOpen());
    pending[0].sendResponse(200, "again", "text/plain"); // a stale handle is ignored

    // A connection that never says anything is handed over by the kernel after its wait for
    // the first bytes, and then times out like any other.
    Client silent(server.port());
    ASSERT_TRUE(silent.waitClosed());
    EXPECT_TRUE(silent.received.isEmpty());
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(Fixture, StopClosesConnectionsAndLateAnswersAreIgnored)
{
    Client waiting(server.port());
    waiting.send("GET /later HTTP/1.1\r\n\r\n");
    ASSERT_EQ(pending.size(), 1u);
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.connectionCount(), 0u);
    ASSERT_TRUE(waiting.waitClosed());
    pending[0].sendResponse(200, "late", "text/plain");
    EXPECT_TRUE(waiting.received.isEmpty());

    // Restarting listens again.
    EXPECT_TRUE(server.start(nullptr));
    EXPECT_TRUE(server.isRunning());
    EXPECT_EQ(statusLine(exchange("GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST_F(Fixture, PortInUseIsAStartError)
{
    HTTPPushServer second(server.port());
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(second.isRunning());
}

TEST_F(Fixture, WebSocketHandlerTakesOverTheConnection)
{
    std::optional<HTTPRequestParser::Upgrade> upgrade;
    HTTPConnection taken;
    server.setWebSocketHandler([&](const HTTPRequestParser::Upgrade &u, const HTTPConnection &connection) {
        upgrade = u;
        taken = connection;
        connection.setLongLived(true);
    });
    Client client(server.port());
    client.send("GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n\r\n\x81\x80");
    ASSERT_TRUE(upgrade.has_value());
    EXPECT_EQ(upgrade->remainder, "\x81\x80");
    EXPECT_TRUE(taken.isOpen());
    EXPECT_NE(taken.socket(), nullptr);
    EXPECT_TRUE(routed.empty());
}

TEST_F(Fixture, PastTheConnectionCapTheOldestIdleConnectionGivesWay)
{
    server.setConnectionLimit(4);
    // The kernel hands a connection over once its first bytes arrive: each of these has
    // started its request and never finishes it.
    const auto startIdle = [this] {
        auto client = std::make_unique<Client>(server.port());
        client->send("GET /hea");
        return client;
    };
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(startIdle());
        ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == idle.size(); }));
    }

    // A real request still gets through, each time at the cost of the oldest idle one.
    EXPECT_EQ(statusLine(exchange("GET /a HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(idle[0]->waitClosed());
    idle.push_back(startIdle());
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 4; }));
    EXPECT_EQ(statusLine(exchange("GET /b HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(idle[1]->waitClosed());
    EXPECT_TRUE(idle[0]->received.isEmpty());
    EXPECT_FALSE(idle[2]->closed);
    idle.clear();
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));

    // Connections whose requests were handed on are never dropped: a new one is closed instead.
    std::vector<std::unique_ptr<Client>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<Client>(server.port()));
        waiting.back()->send("GET /later HTTP/1.1\r\n\r\n");
    }
    ASSERT_EQ(pending.size(), 4u);
    QTcpSocket refused;
    bool refusedClosed = false;
    QObject::connect(&refused, &QTcpSocket::disconnected, [&] { refusedClosed = true; });
    refused.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_TRUE(waitUntil([&] { return refusedClosed; }));
    EXPECT_EQ(refused.bytesAvailable(), 0);
    for (const auto &connection : pending)
        EXPECT_TRUE(connection.isOpen());
}

TEST_F(Fixture, PastTheByteBudgetTheLargestRequestIsAnswered503)
{
    server.setBufferLimit(100000);
    const std::string head = "POST /push HTTP/1.1\r\nContent-Length: 80000\r\n\r\n";
    Client large(server.port());
    large.send(head + std::string(60000, 'a'));
    Client small(server.port());
    small.send(head + std::string(45000, 'b'));
    ASSERT_TRUE(large.waitClosed());
    EXPECT_EQ(statusLine(large.text()), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(bodyOf(large.text()), "Server busy");
    EXPECT_FALSE(small.closed);
    small.send(std::string(35000, 'b'));
    ASSERT_TRUE(small.waitClosed());
    EXPECT_EQ(statusLine(small.text()), "HTTP/1.1 200 OK");
    EXPECT_EQ(bodyOf(small.text()), std::string(80000, 'b'));
    EXPECT_EQ(server.bufferedBytes(), 0u);
}
