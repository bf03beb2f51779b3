/*
 * Drives LocalPushServer end to end over loopback. A fixture starts it with fake user defaults, a
 * fake card target, a recording poster and a fake clock. Tests send raw HTTP, WebSocket frames or
 * curl commands, then check status lines, bodies and the pushes the card target records. A push is
 * answered off the main thread and applied later on it, so tests wait with waitUntil before
 * reading cards.pushes. Other tests cover settings read from defaults, port changes on restart,
 * waiting limits, stopping, and HTTP/1.1 request framing.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakePushTarget.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "platform/PushNotificationPoster.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPPushServer.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"
#include "push/UnixSocketServer.h"
#include "support/EventLoop.h"
#include "support/SharedStateCheck.h"

#include <QProcess>
#include <QTcpServer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

using namespace quillpane;
using test::LoopbackClient;
using test::waitUntil;

namespace {

// Keeps each posted notification's title so a test can count notifications without a platform
// service.
struct FakePoster : PushNotificationPoster
{
    std::vector<std::string> titles;
    void post(const PushNotification &n) override { titles.push_back(n.title); }
};

// A status of 0 means no status line came back, and an empty body means no blank line ended the
// head.
struct Answer
{
    int status = 0;
    std::string body;
};

// Sends one request on its own connection and waits for the server to close it before splitting
// the answer. Content-Type and Content-Length go out only with a non-empty body, so the "Empty
// request body" case reaches the server with no length at all.
Answer request(std::uint16_t port, const std::string &method, const std::string &path,
               const std::string &body = {})
{
    LoopbackClient client(port);
    std::string raw = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (!body.empty())
        raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    raw += "\r\n" + body;
    client.send(raw);
    EXPECT_TRUE(client.waitClosed());
    const std::string text = client.text();
    Answer answer;
    // In "HTTP/1.1 200 OK" the code sits at offsets 9 to 11. The size check keeps substr and stoi
    // off a cut or empty answer.
    if (text.size() > 12)
        answer.status = std::stoi(text.substr(9, 3));
    // The body is everything after the first blank line, so any interim answer's text would end up
    // inside the head.
    if (auto split = text.find("\r\n\r\n"); split != std::string::npos)
        answer.body = text.substr(split + 4);
    return answer;
}

// A push sent with plain blocking calls, for a thread that is not the main one: the whole
// raw answer, empty when none came within ten seconds.
std::string blockingPush(std::uint16_t port, const std::string &card, const std::string &body)
{
    // Uses only POSIX calls and no Qt event loop, so it works on a std::thread while the main
    // thread is blocked. Unlike request, it sends no Content-Type and returns the head too, so
    // tests can read the status line and header fields.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_RCVTIMEO bounds each recv call to ten seconds, so a server that never closes leaves the
    // answer cut short instead of hanging the test.
    timeval limit { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const std::string raw = "POST /push/" + card + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE. Reading starts only
        // if the whole request left in one send.
        if (::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(raw.size())) {
            char buffer[4096];
            // Reads until the server closes (recv returns 0) or a time-out or error ends it (recv
            // returns -1).
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

std::int64_t pushedInteger(const PushData &push)
{
    // Gives -1 for a push with no value or a non-integer one, a value no test pushes.
    return push.value && push.value->integer() ? *push.value->integer() : -1;
}

// Each test gets its own temporary home and a server started on a port chosen for that test.
struct PushServer : ::testing::Test
{
    TempHome home;
    FakeUserDefaults defaults;
    FakePushTarget cards;
    FakePoster poster;
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    FakeClock clock;
    // Chosen while the fixture is built, before SetUp stores it in the defaults the server reads.
    std::uint16_t port = test::freePort();
    std::unique_ptr<LocalPushServer> server;

    void SetUp() override
    {
        // The server switch must be on, or start() runs nothing, as DefaultsAndInvalidStoredValues
        // shows.
        defaults.setBool("localPushServerEnabled", true);
        defaults.setInteger("localPushHttpPort", port);
        defaults.setBool("localPushFileWatcherEnabled", false);
        // Keeps the socket inside the temporary home rather than at a default path shared with a
        // running program.
        defaults.setString("localPushUnixSocketPath", home.path().toStdString() + "/run/q.sock");
        // "build" is listed twice on purpose: GET /cards must return the ids exactly as the target
        // gives them, duplicates included.
        cards.ids = { "build", "deploy", "build" };
        // The poster goes by pointer. The settings tests pass nullptr for it.
        server = std::make_unique<LocalPushServer>(
            LocalPushServer::Services { defaults, cards, &poster, claudeSessions, geminiSessions, clock });
        server->start();
        // Failing here stops the test before any request is sent to a server that is not there.
        ASSERT_TRUE(server->isRunning());
    }
};

} // namespace

TEST_F(PushServer, RoutesAnswerAsSpecified)
{
    struct Case
    {
        std::string method, path, body;
        int status;
        std::string bodyContains;
    } cases[] = {
        { "POST", "/push/build", R"({"value":1})", 200, R"("card":"build")" },
        { "POST", "/push/abc", R"({"card":"build","value":1})", 404,
          "Card 'abc' not found. Create it in Quillpane first." },
        { "POST", "/push/", R"({"card":"deploy","value":2})", 200, R"("card":"deploy")" },
        { "POST", "/push", "{}", 400,
          "Missing card identifier. Use /push/{card-id} or include 'card' in JSON body." },
        { "POST", "/push", "", 400, "Empty request body" },
        { "POST", "/push", "{nope", 400, "Invalid JSON: " },
        { "POST", "/push", R"({"card":"build","menuBar":1})", 400, "Invalid JSON: " },
        { "GET", "/cards", "", 200, R"({"cards":["build","deploy","build"]})" },
        { "DELETE", "/cards/build", "", 501, "Deleting cards over HTTP is not supported" },
        { "GET", "/health", "", 200, R"({"status":"ok"})" },
        { "GET", "/", "", 200, "Server is running on port " + std::to_string(port) + "." },
        { "GET", "/health?x=1", "", 200, R"({"status":"ok"})" },
        { "get", "/health", "", 404, "Not found" },
        { "OPTIONS", "/push", "", 404, "Not found" },
    };
    for (const auto &c : cases) {
        Answer a = request(port, c.method, c.path, c.body);
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.path;
        EXPECT_NE(a.body.find(c.bodyContains), std::string::npos)
            << c.method << " " << c.path << ": " << a.body;
    }
    // Answered pushes are applied on the main thread shortly after.
    ASSERT_TRUE(waitUntil([&] { return cards.pushes.size() == 2; }));
    EXPECT_EQ(cards.pushes[0].card, "build");
    EXPECT_EQ(cards.pushes[1].card, "deploy");
    EXPECT_EQ(server->totalPushesReceived(), 2);
}

TEST_F(PushServer, RootPageNamesEveryRouteAndEveryTool)
{
    // The root page is HTML: each route and tool name must appear inside a code element, so
    // matching on the tags keeps plain mentions in the text from counting.
    const Answer page = request(port, "GET", "/", "");
    ASSERT_EQ(page.status, 200);
    for (const char *route : { "POST /push", "POST /push/{card-id}", "GET /cards", "GET /health", "/ws",
                               "DELETE /cards/{card-id}", "POST /hook/claude-code", "POST /hook/gemini-cli",
                               "POST /mcp" })
        EXPECT_NE(page.body.find(std::string(route) + "</code>"), std::string::npos) << route;
    // Fails when the tool catalogue's size changes, so the loop below always checks the whole
    // catalogue.
    ASSERT_EQ(MCPHandler::toolCatalogue().size(), 6u);
    for (const MCPTool &tool : MCPHandler::toolCatalogue())
        EXPECT_NE(page.body.find("<code>" + tool.name + "</code>"), std::string::npos) << tool.name;
}

TEST_F(PushServer, NotificationOnlyPushCountsWithoutTouchingTheCard)
{
    // A push with only a notification: it is answered 200 and counted, but no card update is
    // recorded.
    Answer a = request(port, "POST", "/push/build", R"({"notification":{"title":"Done","body":"ok"}})");
    EXPECT_EQ(a.status, 200);
    ASSERT_TRUE(waitUntil([&] { return server->totalPushesReceived() == 1; }));
    EXPECT_TRUE(cards.pushes.empty());
    // The time of the push is the program's clock's.
    EXPECT_EQ(server->lastPushTime(), clock.now());
    // The notification reaches the poster later than the count, so it is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return poster.titles.size() == 1; }));
}

TEST_F(PushServer, StopClosesTransportsAndRestartRespectsTheSwitch)
{
    // The socket file's existence is checked on disk, before and after stop(), to show stop()
    // removes it.
    const std::string socketPath = server->unixSocketPath();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(socketPath)));
    server->stop();
    EXPECT_FALSE(server->isRunning());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(socketPath)));
    server->stop(); // harmless

    // Switching off is written back to the defaults at once. restart() then reads it and leaves
    // the server stopped, while the stored port is kept.
    server->setServerEnabled(false);
    server->restart();
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(defaults.value("localPushServerEnabled"), Json(false));
    EXPECT_EQ(defaults.value("localPushHttpPort"), Json(port));
}

TEST_F(PushServer, ANewPortIsTakenOnlyOnceItIsListenedOn)
{
    int changes = 0;
    // Counts the changed signal so the test can show a failed port switch is still announced.
    QObject::connect(server.get(), &LocalPushServer::changed, [&] { ++changes; });
    QTcpServer other; // another program
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    const std::uint16_t held = other.serverPort();
    // A port another listener already holds: restart() must not give up the old port for it.
    server->setHttpPort(held);
    server->restart();
    // The old port still serves and stays stored; whoever follows the port sees no change.
    EXPECT_TRUE(server->isRunning());
    EXPECT_EQ(server->httpPort(), port);
    EXPECT_EQ(defaults.value("localPushHttpPort"), Json(port));
    EXPECT_EQ(server->httpPortProblem(), "Port " + std::to_string(held) + " is in use");
    EXPECT_EQ(request(port, "GET", "/health").status, 200);
    EXPECT_GT(changes, 0);

    // A port that is free: restart() moves there, stores it and clears the problem.
    const std::uint16_t next = test::freePort();
    server->setHttpPort(next);
    server->restart();
    EXPECT_EQ(server->httpPort(), next);
    EXPECT_EQ(defaults.value("localPushHttpPort"), Json(next));
    EXPECT_FALSE(server->httpPortProblem());
    EXPECT_EQ(request(next, "GET", "/health").status, 200);
    QTcpServer probe; // the old port is free again
    // Listening on the previous port succeeds only because the server released it on the switch.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, port));
    probe.close();

    // A stored port that is taken when the server starts: it runs its other transports and
    // says why HTTP does not, in the terminal too.
    server.reset();
    defaults.setInteger("localPushHttpPort", held);
    server = std::make_unique<LocalPushServer>(
        LocalPushServer::Services { defaults, cards, &poster, claudeSessions, geminiSessions, clock });
    // start() reports the HTTP failure on standard output, which is captured here to check the
    // line.
    testing::internal::CaptureStdout();
    server->start();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("\u2717 HTTP server failed: port " + std::to_string(held) + " is in use\n"), std::string::npos)
        << printed;
    EXPECT_TRUE(server->isRunning());
    // The Unix socket still runs while HTTP does not, and isRunning() stays true.
    EXPECT_TRUE(server->unixSocketServer() && server->unixSocketServer()->isRunning());
    EXPECT_FALSE(server->httpServer());
    EXPECT_EQ(server->httpPortProblem(), "Port " + std::to_string(held) + " is in use");
    server->stop();
    // The problem text lasts only while the server runs; stop() clears it.
    EXPECT_FALSE(server->httpPortProblem());
}

TEST(LocalPushServerLines, AFailedHTTPServerNamesItsPort)
{
    const struct
    {
        std::uint16_t port;
        int error;
        std::string line;
    } cases[] = {
        { 9872, EADDRINUSE, "HTTP server failed: port 9872 is in use" },
        { 80, EACCES, std::string("HTTP server failed: port 80 cannot be used: ") + std::strerror(EACCES) },
        { 65535, EADDRNOTAVAIL,
          std::string("HTTP server failed: port 65535 cannot be used: ") + std::strerror(EADDRNOTAVAIL) },
    };
    // httpFailure gets only the port and the error's text. "in use" wording appears for
    // EADDRINUSE's text, and every other error gets "cannot be used:" followed by that text.
    for (const auto &c : cases)
        EXPECT_EQ(LocalPushServer::httpFailure(c.port, std::strerror(c.error)), c.line);
}

// A stored port counts only as an integer from 1 to 65535. Zero, 65536, -1, a fraction, a string
// and null all give 9876.
TEST(LocalPushServerSettings, AStoredPortThatIsNoPortGivesTheDefault)
{
    TempHome home;
    FakePushTarget cards;
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    FakeClock clock;
    const struct
    {
        Json stored;
        std::uint16_t port;
    } cases[] = {
        { Json(0), 9876 },     { Json(65536), 9876 }, { Json(-1), 9876 },    { Json(8080.5), 9876 },
        { Json("8080"), 9876 }, { Json(nullptr), 9876 }, { Json(8080), 8080 }, { Json(65535), 65535 },
    };
    for (const auto &c : cases) {
        FakeUserDefaults defaults;
        // Fresh defaults for each case, so no stored value carries over to the next server.
        defaults.setValue("localPushHttpPort", c.stored);
        LocalPushServer server({ defaults, cards, nullptr, claudeSessions, geminiSessions, clock });
        EXPECT_EQ(server.httpPort(), c.port) << c.stored.dump();
    }
}

TEST(LocalPushServerSettings, DefaultsAndInvalidStoredValues)
{
    TempHome home;
    FakeUserDefaults defaults;
    // 70000 is above the port range, so the default 9876 is used. The enabled switch is left
    // unset, and it defaults to off while the three transport switches default to on.
    defaults.setInteger("localPushHttpPort", 70000);
    FakePushTarget cards;
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    FakeClock clock;
    LocalPushServer server({ defaults, cards, nullptr, claudeSessions, geminiSessions, clock });
    EXPECT_FALSE(server.serverEnabled());
    EXPECT_EQ(server.httpPort(), 9876);
    EXPECT_TRUE(server.unixSocketEnabled());
    EXPECT_TRUE(server.httpServerEnabled());
    EXPECT_TRUE(server.fileWatcherEnabled());
    server.start(); // disabled: starts nothing
    EXPECT_FALSE(server.isRunning());

    EXPECT_EQ(LocalPushServer::defaultUnixSocketPath("/home/me"), "/home/me/tmp/quillpane.sock");
    // A home of one slash and 90 characters gives a path too long for a Unix socket address, so
    // the default falls back to /tmp.
    EXPECT_EQ(LocalPushServer::defaultUnixSocketPath("/" + std::string(90, 'h')), "/tmp/quillpane.sock");
}

TEST(LocalPushServerSettings, SocketDefaultsToTheSessionRuntimeFolderAndKeepsAUserPath)
{
    struct Case
    {
        const char *runtime;
        std::string expected;
    };
    // The runtime folder is used only when it is an absolute path. A trailing slash is not
    // doubled, and an empty or relative folder falls back to the home's tmp folder.
    const Case cases[] = {
        { "/run/user/1000", "/run/user/1000/quillpane.sock" },
        { "/run/user/1000/", "/run/user/1000/quillpane.sock" },
        { "", "/home/me/tmp/quillpane.sock" },
        { "relative/dir", "/home/me/tmp/quillpane.sock" }, // not a usable runtime folder
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.runtime);
        EXPECT_EQ(LocalPushServer::defaultUnixSocketPath("/home/me", c.runtime), c.expected);
    }
    const std::string longRuntime = "/" + std::string(90, 'r');
    EXPECT_EQ(LocalPushServer::defaultUnixSocketPath("/home/me", longRuntime), "/home/me/tmp/quillpane.sock");

    // With no stored path, the constructor takes XDG_RUNTIME_DIR from the environment.
    const test::ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    FakeUserDefaults defaults;
    FakePushTarget cards;
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    FakeClock clock;
    // Services holds a reference to defaults, so the path stored on the next lines reaches the
    // second server built from it.
    const LocalPushServer::Services services { defaults, cards, nullptr, claudeSessions, geminiSessions, clock };
    EXPECT_EQ(LocalPushServer(services).unixSocketPath(), "/run/user/4242/quillpane.sock");
    defaults.setString("localPushUnixSocketPath", "/srv/mine.sock");
    // A path the user stored wins over the runtime folder.
    EXPECT_EQ(LocalPushServer(services).unixSocketPath(), "/srv/mine.sock");
}

TEST_F(PushServer, APushIsAnsweredWhileTheMainThreadIsBusyAndAppliedAfter)
{
    // The main thread waits for the client's answer: only a server off the main thread can
    // give it.
    std::promise<std::string> answered;
    // The client runs on a thread while the main thread blocks in wait_for without turning its
    // event loop. An answer can arrive only if the HTTP side runs elsewhere.
    std::thread client([&] { answered.set_value(blockingPush(port, "build", R"({"value":3})")); });
    std::future<std::string> answer = answered.get_future();
    // wait_for bounds the wait at ten seconds, and join runs before the ASSERT so a failure never
    // leaves the thread running.
    const bool inTime = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    client.join();
    ASSERT_TRUE(inTime);
    const std::string text = answer.get();
    EXPECT_EQ(text.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(R"("status":"ok","card":"build")"), std::string::npos) << text;

    EXPECT_TRUE(cards.pushes.empty()); // applied on the main thread, not on the HTTP one
    // waitUntil turns the main loop, which is where the queued push is applied.
    ASSERT_TRUE(waitUntil([&] { return cards.pushes.size() == 1; }));
    EXPECT_EQ(pushedInteger(cards.pushes[0]), 3);
    EXPECT_EQ(server->totalPushesReceived(), 1);
}

TEST_F(PushServer, AnsweredPushesAreAppliedInOrderEvenPastTheWaitingLimit)
{
    // Past the limit a push waits for the main thread with its connection; either way the
    // values land in the order they came.
    for (std::size_t limit : { std::size_t { 1000 }, std::size_t { 3 }, std::size_t { 0 } }) {
        SCOPED_TRACE(limit);
        cards.pushes.clear();
        // Only the count limit changes here; the byte limit stays at its maximum.
        server->setWaitingLimits(limit, LocalPushServer::kMaxWaitingBytes);
        // All 20 pushes go over one thread in sequence, each on a new connection, so their order
        // of arrival is fixed.
        std::thread client([this] {
            for (int i = 0; i < 20; ++i)
                blockingPush(port, "deploy", "{\"value\":" + std::to_string(i) + "}");
        });
        ASSERT_TRUE(waitUntil([&] { return cards.pushes.size() == 20; }));
        client.join();
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(pushedInteger(cards.pushes[static_cast<std::size_t>(i)]), i);
    }

    // A push larger than the byte limit goes the same way.
    cards.pushes.clear();
    // A byte limit of 4 is below the 12-byte body, so this push must wait with its connection. The
    // size is asserted without waitUntil because the push is applied before the answer is sent.
    server->setWaitingLimits(LocalPushServer::kMaxWaitingPushes, 4);
    EXPECT_EQ(request(port, "POST", "/push/build", R"({"value":12})").status, 200);
    ASSERT_EQ(cards.pushes.size(), 1u); // applied before its answer left
    EXPECT_EQ(pushedInteger(cards.pushes[0]), 12);
}

TEST_F(PushServer, StoppingAppliesThePushesStillWaiting)
{
    // The main thread does not turn between the answer and the stop.
    std::thread client([this] { EXPECT_NE(blockingPush(port, "build", R"({"value":8})").find("200 OK"), std::string::npos); });
    client.join();
    EXPECT_TRUE(cards.pushes.empty());
    // Output from stop() is captured only to keep it out of the test log.
    testing::internal::CaptureStdout();
    server->stop();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(cards.pushes.size(), 1u);
    EXPECT_EQ(pushedInteger(cards.pushes[0]), 8);
}

// Once the program begins to stop (told from another thread, as the stop watch does), no push is
// taken that the stop could not keep: a request that arrives is answered 503 with Retry-After,
// and a push over a WebSocket already open is refused.
TEST_F(PushServer, OnceStoppingBeginsNoNewPushIsTaken)
{
    // The WebSocket is opened before stopping begins, to show that an open connection is also
    // refused.
    QWebSocket webSocket;
    std::vector<QString> replies;
    QObject::connect(&webSocket, &QWebSocket::textMessageReceived, [&](const QString &m) { replies.push_back(m); });
    webSocket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return webSocket.state() == QAbstractSocket::ConnectedState; }));

    // beginStopping is called from a separate thread and joined, so the rest of the test runs
    // after it.
    std::thread([this] { server->beginStopping(); }).join();
    std::string answer;
    // blockingPush is used because it returns the raw head, where the Retry-After field is
    // checked.
    std::thread([&] { answer = blockingPush(port, "build", R"({"value":1})"); }).join();
    EXPECT_EQ(answer.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\r\nRetry-After: 1\r\n"), std::string::npos) << answer;
    // Once stopping has begun, even the health route answers 503.
    EXPECT_EQ(request(port, "GET", "/health").status, 503);

    webSocket.sendTextMessage(R"({"action":"push","card":"build","value":2})");
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 1; }));
    EXPECT_TRUE(replies[0].startsWith(R"({"status":"error","message":"Quillpane is stopping)")) << replies[0].toStdString();

    testing::internal::CaptureStdout();
    server->stop(); // applies whatever was taken: nothing
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(cards.pushes.empty());
    // Neither the refused HTTP push nor the WebSocket push was counted.
    EXPECT_EQ(server->totalPushesReceived(), 0);
}

// curl sends a body of unknown length from a pipe chunked (forced, or as an upload).
TEST_F(PushServer, CurlChunkedPushFromAPipeUpdatesTheCard)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/push/build";
    // Two ways to make curl send chunked: a forced Transfer-Encoding header with stdin data, and
    // an upload from stdin.
    const std::vector<std::string> forms { "-H 'Transfer-Encoding: chunked' --data-binary @-", "-X POST -T -" };
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i]);
        QProcess curl;
        // Each run pushes a distinct value, i plus 7, so each recorded push can be matched to its
        // run.
        curl.start("sh", { "-c", QString::fromStdString("printf '{\"value\":%d}\\n' " + std::to_string(i + 7) +
                                                        " | curl -sS --max-time 10 " + forms[i] + " " + url) });
        // The 15-second wait outlasts curl's own 10-second limit, so a hung curl fails on its exit
        // code instead of hanging here.
        ASSERT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }, std::chrono::seconds(15)));
        const std::string out = curl.readAllStandardOutput().toStdString();
        EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
        EXPECT_NE(out.find(R"("status":"ok","card":"build")"), std::string::npos) << out;
        ASSERT_TRUE(waitUntil([&] { return cards.pushes.size() == i + 1; }));
        ASSERT_TRUE(cards.pushes[i].value && cards.pushes[i].value->integer());
        EXPECT_EQ(*cards.pushes[i].value->integer(), static_cast<std::int64_t>(i + 7));
    }
}

TEST_F(PushServer, ExpectContinueIsAnsweredBeforeTheBodyOrRefusedAtOnce)
{
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string body = R"({"value":5})";
    LoopbackClient client(port);
    // Only the head goes out at first. The server must send the interim 100 answer before any body
    // byte arrives.
    client.send("POST /push/build HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return !client.received.isEmpty(); }));
    EXPECT_EQ(client.text(), "HTTP/1.1 100 Continue\r\n\r\n");
    // Nothing is applied until the body has come.
    EXPECT_TRUE(cards.pushes.empty());
    client.send(body);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.text().rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0), 0u) << client.text();
    EXPECT_TRUE(waitUntil([&] { return cards.pushes.size() == 1; }));

    // Refusals the head decides come at once, before any body byte.
    struct Refusal
    {
        std::string head;
        std::string statusLine;
        std::string body; // prefix
    };
    const std::vector<Refusal> refusals {
        { "POST /push/build HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 16777217\r\n\r\n",
          "HTTP/1.1 413 Content Too Large", "Request too large" },
        { "POST /push/build HTTP/1.1\r\nHost: evil.example\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n",
          "HTTP/1.1 403 Forbidden", R"({"status":"error","message":"Forbidden: host not allowed")" },
    };
    for (const auto &r : refusals) {
        LoopbackClient refused(port);
        refused.send(r.head);
        ASSERT_TRUE(refused.waitClosed()) << r.head;
        const std::string text = refused.text();
        // Compares only the status line, the text before the first CRLF.
        EXPECT_EQ(text.substr(0, text.find("\r\n")), r.statusLine);
        // A refused head must not be sent 100 Continue first.
        EXPECT_EQ(text.find("100 Continue"), std::string::npos);
        EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4).rfind(r.body, 0), 0u) << text;
    }
    // The refused requests added no push to the one from the first exchange.
    EXPECT_EQ(cards.pushes.size(), 1u);
}

// Raw requests as a client may frame them, each on its own connection, and the status line each
// gets: RFC 9112's message syntax, refused where it says to refuse and taken where it says to take.
TEST_F(PushServer, RequestFramingFollowsHTTP11)
{
    const std::string authority = "127.0.0.1:" + std::to_string(port);
    const std::string host = "Host: " + authority + "\r\n";
    const std::string push = R"({"value":3})";
    const std::string pushLength = "Content-Length: " + std::to_string(push.size()) + "\r\n";
    const std::string ok = "HTTP/1.1 200 OK";
    const std::string bad = "HTTP/1.1 400 Bad Request";
    struct Case
    {
        const char *name;
        std::string bytes;
        std::string statusLine;
    };
    const std::vector<Case> cases {
        { "plain", "GET /health HTTP/1.1\r\n" + host + "\r\n", ok },
        { "space before a colon", "GET /health HTTP/1.1\r\n" + host + "X-Test : a\r\n\r\n", bad },
        { "tab before a colon", "GET /health HTTP/1.1\r\n" + host + "X-Test\t: a\r\n\r\n", bad },
        { "no Host", "GET /health HTTP/1.1\r\n\r\n", bad },
        { "two Host fields", "GET /health HTTP/1.1\r\n" + host + host + "\r\n", bad },
        { "NUL in a field",
          "GET /health HTTP/1.1\r\n" + host + "X-Test: a" + std::string(1, '\0') + "b\r\n\r\n", bad },
        { "bare CR in a field", "GET /health HTTP/1.1\r\n" + host + "X-Test: a\rb\r\n\r\n", bad },
        { "obs-fold", "GET /health HTTP/1.1\r\n" + host + "X-Test: a\r\n b\r\n\r\n", bad },
        { "whitespace before the first field", "GET /health HTTP/1.1\r\n " + host + "\r\n", bad },
        { "field without a colon", "GET /health HTTP/1.1\r\n" + host + "X-Test\r\n\r\n", bad },
        { "Content-Length and Transfer-Encoding",
          "POST /push/build HTTP/1.1\r\n" + host + pushLength + "Transfer-Encoding: chunked\r\n\r\n" + push,
          bad },
        { "two Transfer-Encoding fields",
          "POST /push/build HTTP/1.1\r\n" + host +
              "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n" + push +
              "\r\n0\r\n\r\n",
          bad },
        { "no version", "GET /health\r\n" + host + "\r\n", bad },
        { "a fourth part", "GET /health HTTP/1.1 x\r\n" + host + "\r\n", bad },
        { "version in lower case", "GET /health http/1.1\r\n" + host + "\r\n", bad },
        { "HTTP/2.0", "GET /health HTTP/2.0\r\n" + host + "\r\n", "HTTP/1.1 505 HTTP Version Not Supported" },
        { "HTTP/0.9", "GET /health HTTP/0.9\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported" },
        { "HTTP/1.0 without Host", "GET /health HTTP/1.0\r\n\r\n", ok },
        { "empty lines first", "\r\n\n\r\nGET /health HTTP/1.1\r\n" + host + "\r\n", ok },
        { "absolute form", "GET http://" + authority + "/health HTTP/1.1\r\n" + host + "\r\n", ok },
        { "absolute form with a query",
          "GET HTTP://" + authority + "/health?x=1 HTTP/1.1\r\n" + host + "\r\n", ok },
        { "absolute form naming another server",
          "GET http://evil.example/health HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 403 Forbidden" },
        { "query string", "GET /health?x HTTP/1.1\r\n" + host + "\r\n", ok },
        { "push with a query string",
          "POST /push/build?via=cron HTTP/1.1\r\n" + host + pushLength + "\r\n" + push, ok },
        { "bare LF line ends", "GET /health HTTP/1.1\n" + host.substr(0, host.size() - 2) + "\n\n", ok },
        { "bare LF with a body",
          "POST /push/build HTTP/1.1\n" + host.substr(0, host.size() - 2) + "\n" +
              pushLength.substr(0, pushLength.size() - 2) + "\n\n" + push,
          ok },
        { "body over the limit", "POST /push/build HTTP/1.1\r\n" + host + "Content-Length: 16777217\r\n\r\n",
          "HTTP/1.1 413 Content Too Large" },
    };
    // A fresh connection for each case, so one case's bytes can never frame the next.
    for (const auto &c : cases) {
        LoopbackClient client(port);
        client.send(c.bytes);
        // Answered and closed at once: a request is never left waiting for the time-out.
        EXPECT_TRUE(client.waitClosed()) << c.name;
        const std::string text = client.text();
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.statusLine) << c.name;
    }
    // Only the framed pushes arrived, each with its whole body.
    ASSERT_TRUE(waitUntil([&] { return cards.pushes.size() == 2; }));
    for (const PushData &pushed : cards.pushes)
        EXPECT_EQ(pushedInteger(pushed), 3);
}
