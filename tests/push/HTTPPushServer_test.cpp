#include "fakes/FakeScheduler.h"
#include "model/records/PushResponse.h"
#include "push/HTTPPushServer.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

using test::settle;
using test::waitUntil;
using Client = test::LoopbackClient;

struct Fixture : ::testing::Test
{
    FakeScheduler scheduler; // the body budget's, where a test sets it; outlives the server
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

    // Every HTTP/1.1 request names its server.
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"; }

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
        { "GET /\xff\xfe HTTP/1.1\r\n" + host() + "\r\n", "HTTP/1.1 400 Bad Request",
          "Invalid request encoding" },
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: 16777217\r\n\r\n",
          "HTTP/1.1 413 Content Too Large", "Request too large" },
        { "GET / HTTP/1.1\r\n" + host() + std::string(70 * 1024, 'x'),
          "HTTP/1.1 431 Request Header Fields Too Large", "Request head too large" },
        { "POST /push HTTP/1.1\r\nHost: evil.example\r\n\r\n{}", "HTTP/1.1 403 Forbidden",
          "{\"status\":\"error\",\"message\":\"Forbidden" },
        { "POST /push HTTP/1.1\r\n" + host() + "Origin: null\r\n\r\n{}", "HTTP/1.1 403 Forbidden",
          "{\"status\":\"error\",\"message\":\"Forbidden" },
        { "GET /ws HTTP/1.1\r\n" + host() + "Upgrade: websocket\r\nConnection: Upgrade\r\n\r\n",
          "HTTP/1.1 404 Not Found", "Not found" },
        // Lengths that leave the body's end unknown.
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
          "HTTP/1.1 400 Bad Request", "Invalid request" },
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: -1\r\n\r\n{}", "HTTP/1.1 400 Bad Request",
          "Invalid request" },
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: +14\r\n\r\n{}", "HTTP/1.1 400 Bad Request",
          "Invalid request" },
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: 18446744073709551616\r\n\r\n{}",
          "HTTP/1.1 400 Bad Request", "Invalid request" },
        // Lines ended by a bare CR: the head can never end.
        { "GET /health HTTP/1.1\rHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\r",
          "HTTP/1.1 400 Bad Request", "Invalid request" },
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
    const std::string response = exchange("GET /health HTTP/1.1\r\n" + host() + "\r\n");
    EXPECT_EQ(statusLine(response), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(bodyOf(response), "Not found");
}

TEST_F(Fixture, PipelinedSecondRequestIsNotAnswered)
{
    // The first body is exactly its announced length; the answer closes the connection.
    const std::string second = "POST /b HTTP/1.1\r\n" + host() + "Content-Length: 7\r\n\r\n{\"v\":2}";
    const std::string response =
        exchange("POST /a HTTP/1.1\r\n" + host() + "Content-Length: 7\r\n\r\n{\"v\":1}" + second + second);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].path, "/a");
    EXPECT_EQ(routed[0].body, "{\"v\":1}");
    EXPECT_EQ(statusLine(response), "HTTP/1.1 200 OK");
    EXPECT_NE(response.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_EQ(bodyOf(response), "{\"v\":1}");
}

// An answer larger than the socket takes at once waits for its reader without holding the
// server: another request is answered meanwhile, and the answer arrives whole, in order.
TEST_F(Fixture, ALargeAnswerWaitsForItsReaderWhileOthersAreAnswered)
{
    std::string large(8 * 1024 * 1024, ' ');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 26);
    server.setRouteHandler([&](const HTTPRequest &request, const HTTPConnection &connection) {
        routed.push_back(request);
        connection.sendResponse(200, request.path == "/large" ? large : "small", "text/plain");
    });

    // A reader with a small window that reads nothing yet.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int window = 16 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const std::string ask = "GET /large HTTP/1.1\r\n" + host() + "\r\n";
    ASSERT_EQ(::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
    ASSERT_TRUE(waitUntil([this] { return routed.size() == 1; }));
    settle();
    EXPECT_EQ(server.connectionCount(), 1u) << "the answer is still being written";

    EXPECT_EQ(bodyOf(exchange("GET /other HTTP/1.1\r\n" + host() + "\r\n")), "small");

    std::string received;
    char buffer[65536];
    bool ended = false;
    EXPECT_TRUE(waitUntil([&] {
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ended = n == 0;
            return ended;
        }
    }));
    ::close(fd);
    EXPECT_EQ(statusLine(received), "HTTP/1.1 200 OK");
    EXPECT_TRUE(bodyOf(received) == large) << received.size();
    EXPECT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));
}

TEST_F(Fixture, PeerClosingBeforeTheHeadGetsNoAnswer)
{
    Client client(server.port());
    client.send("POST /push HTTP/1.1\r\n" + host() + "Content-Len");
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
        std::optional<std::string> routedBody; // none: the request is not handed on
        std::string status;
    };
    const Case cases[] = {
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: 12\r\n\r\n{\"card\":\"x\"}", "{\"card\":\"x\"}",
          "HTTP/1.1 200 OK" },
        // Fewer body bytes than announced: incomplete, answered without reading the body.
        { "POST /push HTTP/1.1\r\n" + host() + "Content-Length: 50\r\n\r\n{\"card\"", std::nullopt,
          "HTTP/1.1 400 Bad Request" },
        { "POST /push HTTP/1.1\r\n" + host() + "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"car", std::nullopt,
          "HTTP/1.1 400 Bad Request" },
        // A request answered later (its handler keeps it) is answered all the same.
        { "POST /later HTTP/1.1\r\n" + host() + "Content-Length: 2\r\n\r\n{}", "{}", "HTTP/1.1 200 OK" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        routed.clear();
        pending.clear();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, c.request.data(), c.request.size(), 0), static_cast<ssize_t>(c.request.size()));
        ::shutdown(fd, SHUT_WR);
        if (c.routedBody) {
            ASSERT_TRUE(waitUntil([this] { return !routed.empty(); }));
            EXPECT_EQ(routed[0].body, c.routedBody);
            settle(); // the end of input arrives before the later answer
            for (const auto &connection : pending)
                connection.sendResponse(200, "later", "text/plain");
        }
        ASSERT_TRUE(waitUntil([fd] {
            pollfd readable { fd, POLLIN, 0 };
            return ::poll(&readable, 1, 0) > 0;
        }));
        EXPECT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));
        EXPECT_EQ(routed.size(), c.routedBody ? 1u : 0u);
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        ASSERT_GT(n, 0);
        EXPECT_EQ(statusLine(std::string(buffer, static_cast<std::size_t>(n))), c.status);
        ::close(fd);
    }
}

TEST_F(Fixture, SlowRequestTimesOutButLongLivedConnectionStays)
{
    // Long enough that a busy machine still reads the first request whole in time.
    server.setRequestTimeout(2s);
    Client waiting(server.port());
    waiting.send("GET /later HTTP/1.1\r\n" + host() + "\r\n");
    ASSERT_EQ(pending.size(), 1u);

    Client slow(server.port());
    slow.send("POST /push HTTP/1.1\r\n" + host() + "Content-Length: 5\r\n\r\nab");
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
    waiting.send("GET /later HTTP/1.1\r\n" + host() + "\r\n");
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
    EXPECT_EQ(statusLine(exchange("GET / HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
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
    client.send("GET /ws HTTP/1.1\r\n" + host() + "Upgrade: websocket\r\n\r\n\x81\x80");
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
    EXPECT_EQ(statusLine(exchange("GET /a HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(idle[0]->waitClosed());
    idle.push_back(startIdle());
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 4; }));
    EXPECT_EQ(statusLine(exchange("GET /b HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(idle[1]->waitClosed());
    EXPECT_TRUE(idle[0]->received.isEmpty());
    EXPECT_FALSE(idle[2]->closed);
    idle.clear();
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 0; }));

    // Connections whose requests were handed on are never dropped: a new one is closed instead.
    std::vector<std::unique_ptr<Client>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<Client>(server.port()));
        waiting.back()->send("GET /later HTTP/1.1\r\n" + host() + "\r\n");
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
    const std::string head = "POST /push HTTP/1.1\r\n" + host() + "Content-Length: 80000\r\n\r\n";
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

// Past the body budget a request is not read until the bodies before it are answered; others
// are served meanwhile, and one kept waiting past its time is told to try again.
TEST_F(Fixture, PastTheBodyBudgetARequestWaitsUnread)
{
    server.bodyBudget().setLimit(200000);
    server.setRequestTimeout(30s);
    const std::string body(150000, 'b');
    const auto post = [&](const std::string &path) {
        return "POST " + path + " HTTP/1.1\r\n" + host() + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    Client held(server.port());
    held.send(post("/later"));
    ASSERT_TRUE(waitUntil([this] { return pending.size() == 1; }));
    EXPECT_EQ(server.bodyBudget().used(), body.size());

    Client waiting(server.port());
    waiting.send(post("/second"));
    settle();
    EXPECT_EQ(routed.size(), 1u);
    EXPECT_LT(server.bufferedBytes(), body.size()) << "its body stays in the kernel";
    EXPECT_EQ(statusLine(exchange("GET /health HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(exchange("POST /small HTTP/1.1\r\n" + host() + "Content-Length: 2\r\n\r\n{}")), "HTTP/1.1 200 OK");

    pending[0].sendResponse(200, "done", "text/plain");
    ASSERT_TRUE(held.waitClosed());
    ASSERT_TRUE(waiting.waitClosed());
    EXPECT_EQ(statusLine(waiting.text()), "HTTP/1.1 200 OK");
    EXPECT_EQ(bodyOf(waiting.text()), body);
    EXPECT_EQ(server.bodyBudget().used(), 0u);

    // Kept waiting past the request time-out: 503 with Retry-After, never dropped unanswered.
    pending.clear();
    Client again(server.port());
    again.send(post("/later"));
    ASSERT_TRUE(waitUntil([this] { return pending.size() == 1; }));
    server.setRequestTimeout(50ms);
    Client late(server.port());
    late.send(post("/third"));
    ASSERT_TRUE(late.waitClosed());
    EXPECT_EQ(statusLine(late.text()), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(late.text().find("\r\nRetry-After: 1\r\n"), std::string::npos) << late.text();
    EXPECT_EQ(server.bodyBudget().used(), body.size());
    EXPECT_EQ(server.bodyBudget().waiting(), 0u);
    pending[0].sendResponse(200, "done", "text/plain");
    ASSERT_TRUE(again.waitClosed());

    // A chunked body, whose size is known only as it comes, is refused once it outgrows the
    // budget: waiting with a part held could leave every body holding a part.
    server.setRequestTimeout(30s);
    const auto chunk = [](std::size_t bytes) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bytes);
        return size + std::string(bytes, 'c') + "\r\n";
    };
    Client chunked(server.port());
    chunked.send("POST /chunked HTTP/1.1\r\n" + host() + "Transfer-Encoding: chunked\r\n\r\n" + chunk(150000));
    EXPECT_FALSE(chunked.closed);
    EXPECT_EQ(server.bodyBudget().used(), 150000u);
    chunked.send(chunk(100000));
    ASSERT_TRUE(chunked.waitClosed());
    EXPECT_EQ(statusLine(chunked.text()), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(chunked.text().find("\r\nRetry-After: 1\r\n"), std::string::npos);
    EXPECT_EQ(server.bodyBudget().used(), 0u);
}

// Past the body budget, a body that fits in the room left is read at once. One that holds a
// share and sends nothing while others wait is answered 408, and its room goes to the waiting one.
TEST_F(Fixture, AStalledBodyGivesWayAndOneThatFitsIsNotHeldBehind)
{
    server.bodyBudget().setLimit(300000);
    server.bodyBudget().setScheduler(&scheduler);
    const auto post = [&](const std::string &path, std::size_t announced, std::size_t sent) {
        return "POST " + path + " HTTP/1.1\r\n" + host() + "Content-Length: " + std::to_string(announced) +
            "\r\n\r\n" + std::string(sent, 'b');
    };
    Client stalled(server.port());
    stalled.send(post("/stalled", 200000, 1000));
    EXPECT_EQ(server.bodyBudget().used(), 200000u);
    Client waiting(server.port());
    waiting.send(post("/waiting", 150000, 150000));
    EXPECT_EQ(server.bodyBudget().waiting(), 1u);

    EXPECT_EQ(statusLine(exchange(post("/fits", 90000, 90000))), "HTTP/1.1 200 OK");
    EXPECT_FALSE(stalled.closed);
    EXPECT_EQ(server.bodyBudget().waiting(), 1u);

    scheduler.advance(PushBodyBudget::kStallCheck * PushBodyBudget::kStallChecks);
    ASSERT_TRUE(stalled.waitClosed());
    EXPECT_EQ(statusLine(stalled.text()), "HTTP/1.1 408 Request Timeout");
    ASSERT_TRUE(waiting.waitClosed());
    EXPECT_EQ(statusLine(waiting.text()), "HTTP/1.1 200 OK");
    EXPECT_EQ(bodyOf(waiting.text()).size(), 150000u);
    EXPECT_EQ(server.bodyBudget().used(), 0u);
    EXPECT_EQ(routed.size(), 2u); // /fits and /waiting
}

// A client that sends its whole body without waiting for an answer (no "Expect: 100-continue")
// reads an answer given before the body was read, instead of meeting a reset: after the answer
// the server reads and drops what still arrives. So it is for a body refused for its size, and
// for one kept waiting for room in the body budget until its time ran out.
TEST_F(Fixture, AnAnswerBeforeTheBodyLetsTheClientFinishSendingAndReadIt)
{
    // Holds the body budget, so that a large body waits for room.
    server.bodyBudget().setLimit(1024 * 1024);
    Client holder(server.port());
    holder.send("POST /later HTTP/1.1\r\n" + host() + "Content-Length: 200000\r\n\r\n" +
                std::string(200000, 'h'));
    ASSERT_TRUE(waitUntil([this] { return pending.size() == 1; }));
    server.setRequestTimeout(50ms);

    struct Case
    {
        std::size_t bodyBytes;
        std::string status;
        std::string header = {}; // a line the answer carries
    };
    const Case cases[] = {
        { 17000000, "HTTP/1.1 413 Content Too Large" },
        { 16 * 1024 * 1024, "HTTP/1.1 503 Service Unavailable", "\r\nRetry-After: 1\r\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        const std::string bytes = "POST /push HTTP/1.1\r\n" + host() +
            "Content-Length: " + std::to_string(c.bodyBytes) + "\r\n\r\n" + std::string(c.bodyBytes, 'x');
        const std::uint16_t port = server.port();
        std::atomic<bool> done = false;
        int sendError = 0;
        std::string answer;
        std::thread client([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                for (std::size_t at = 0; at < bytes.size();) {
                    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0) {
                        sendError = errno;
                        break;
                    }
                    at += static_cast<std::size_t>(n);
                }
                char buffer[4096];
                for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                    answer.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
            done = true;
        });
        const bool finished = waitUntil([&] { return done.load(); }, std::chrono::seconds(60));
        client.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(sendError, 0) << std::strerror(sendError);
        EXPECT_EQ(statusLine(answer), c.status);
        EXPECT_NE(answer.find(c.header), std::string::npos) << answer;
        EXPECT_TRUE(waitUntil([this] { return server.connectionCount() == 1; }));
    }
    EXPECT_EQ(server.bodyBudget().used(), 200000u);
    EXPECT_EQ(server.bodyBudget().waiting(), 0u);
    pending[0].sendResponse(200, "done", "text/plain");
    ASSERT_TRUE(holder.waitClosed());
    EXPECT_EQ(server.bodyBudget().used(), 0u);
}

// At the connection cap a connection that has sent nothing goes first, then one whose head is
// still coming, then the request whose body arrives slowest, answered 408; an upload arriving at
// pace is kept, and a request sent whole is always served.
TEST_F(Fixture, AtTheConnectionCapTheWorstUsedPlaceGivesWay)
{
    server.setConnectionLimit(4);
    Client upload(server.port());
    upload.send("POST /upload HTTP/1.1\r\n" + host() + "Content-Length: 100000\r\n\r\n" + std::string(50000, 'u'));
    // Each has sent its head and one byte of its body.
    const auto startTrickler = [this] {
        auto client = std::make_unique<Client>(server.port());
        client->send("POST /push HTTP/1.1\r\n" + host() + "Content-Length: 100\r\n\r\nx");
        return client;
    };
    std::vector<std::unique_ptr<Client>> tricklers;
    tricklers.push_back(startTrickler());
    Client partial(server.port());
    partial.send("GET /hea");
    // The kernel hands over a silent connection after its wait for the first bytes.
    Client silent(server.port());
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 4; }));

    EXPECT_EQ(statusLine(exchange("GET /a HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(silent.waitClosed());
    EXPECT_FALSE(partial.closed);
    Client later(server.port());
    later.send("GET /hea");
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 4; }));
    EXPECT_EQ(statusLine(exchange("GET /b HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(partial.waitClosed());
    EXPECT_FALSE(later.closed);
    later.socket->disconnectFromHost();

    // Only requests whose body is arriving are left: the slowest gives way, the oldest of those
    // as slow, each told why.
    tricklers.push_back(startTrickler());
    ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 3; }));
    for (std::size_t i = 0; i < 2; ++i) {
        tricklers.push_back(startTrickler());
        ASSERT_TRUE(waitUntil([this] { return server.connectionCount() == 4; }));
        EXPECT_EQ(statusLine(exchange("POST /c HTTP/1.1\r\n" + host() + "Content-Length: 2\r\n\r\n{}")),
                  "HTTP/1.1 200 OK");
        ASSERT_TRUE(tricklers[i]->waitClosed()) << i;
        EXPECT_EQ(statusLine(tricklers[i]->text()), "HTTP/1.1 408 Request Timeout");
        EXPECT_FALSE(tricklers[i + 1]->closed) << i;
    }
    EXPECT_FALSE(upload.closed);
    upload.send(std::string(50000, 'u'));
    ASSERT_TRUE(upload.waitClosed());
    EXPECT_EQ(statusLine(upload.text()), "HTTP/1.1 200 OK");
    EXPECT_EQ(bodyOf(upload.text()).size(), 100000u);
    EXPECT_EQ(routed.size(), 5u) << "the trickling requests were never handed on";
}

// At the cap, once nothing else can give way, a read still waiting for its answer is told to ask
// again (its own answer, coming later, is dropped); any other request handed on is kept.
TEST_F(Fixture, AtTheConnectionCapAReadWaitingForItsAnswerIsToldToAskAgain)
{
    server.setConnectionLimit(1);
    Client read(server.port());
    read.send("GET /later HTTP/1.1\r\n" + host() + "\r\n");
    ASSERT_TRUE(waitUntil([this] { return pending.size() == 1; }));
    EXPECT_EQ(exchange("GET /a HTTP/1.1\r\n" + host() + "\r\n"), "") << "a request handed on gave way";
    EXPECT_FALSE(read.closed);

    pending.front().allowBusyAnswer(R"({"error":"busy"})");
    EXPECT_EQ(statusLine(exchange("GET /a HTTP/1.1\r\n" + host() + "\r\n")), "HTTP/1.1 200 OK");
    ASSERT_TRUE(read.waitClosed());
    EXPECT_EQ(statusLine(read.text()), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(read.text().find("\r\nRetry-After: 1\r\n"), std::string::npos) << read.text();
    EXPECT_EQ(bodyOf(read.text()), R"({"error":"busy"})");
    pending.front().sendResponse(200, "late", "text/plain");
    EXPECT_EQ(server.connectionCount(), 0u);
}

// An answer its reader leaves untaken holds a place for nothing: at the cap it gives way to a
// request sent whole once it has lain untaken a while (a reader taking its answer is kept).
TEST_F(Fixture, AtTheConnectionCapAnAnswerLeftUntakenGivesWay)
{
    server.setConnectionLimit(1);
    const int reader = test::connectLoopback(server.port(), 4096);
    ASSERT_GE(reader, 0);
    const auto closeReader = qScopeGuard([reader] { ::close(reader); });
    const std::string later = "GET /later HTTP/1.1\r\n" + host() + "\r\n";
    ASSERT_EQ(::send(reader, later.data(), later.size(), MSG_NOSIGNAL), static_cast<ssize_t>(later.size()));
    ASSERT_TRUE(waitUntil([this] { return pending.size() == 1; }));
    pending.front().sendResponse(200, std::string(8 * 1024 * 1024, 'a'), "text/plain");
    ASSERT_EQ(server.connectionCount(), 1u) << "most of the answer waits for its reader";

    // Tried until the reader has left its answer untaken long enough to give way.
    std::string answer;
    ASSERT_TRUE(waitUntil([&] {
        Client client(server.port());
        client.send("GET /a HTTP/1.1\r\n" + host() + "\r\n");
        client.waitClosed();
        answer = client.text();
        return !answer.empty();
    })) << "the request sent whole was never served";
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
}
