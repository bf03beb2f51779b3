/*
 * Tests UnixSocketServer against real client sockets. Each test connects with plain POSIX calls
 * and sends raw bytes. Because the server answers on the test's own thread, readAll keeps pumping
 * the Qt event loop while it polls for the reply. The fixture's handler records every push it is
 * given and answers success for its card, so `received` shows which requests reached the handler
 * and which ones the server answered on its own. The tests cover the socket file's mode, requests
 * split over several writes, malformed input, the idle time-out, the path-length limit and the cap
 * on clients.
 */
#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/UnixSocketServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

using namespace quillpane;

namespace {

// Returns a connected descriptor, or -1 when nothing listens at the path. The path and its
// terminating byte are copied unchecked, so callers pass only paths that fit in sun_path.
int connectTo(const std::string &path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs the event loop until the peer closes, collecting everything it sent.
std::string readAll(int fd, int timeoutMs = 5000)
{
    std::string out;
    QElapsedTimer timer;
    timer.start();
    char buf[4096];
    // A receive with MSG_DONTWAIT that has nothing to read returns -1, and the loop simply goes
    // round again. Only a return of 0 (the peer closed) or the time-out ends it. An empty result
    // therefore means the server closed the connection, or stayed silent for the whole time-out,
    // without sending any bytes.
    while (timer.elapsed() < timeoutMs) {
        // The server runs on this thread, so it can accept, read and reply only while events are
        // processed here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            out.append(buf, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
    }
    ::close(fd);
    return out;
}

struct Server : ::testing::Test
{
    QTemporaryDir dir;
    // The sub directory does not exist inside the fresh temporary directory, so start must create
    // it for the stat in the first test to find the socket.
    std::string path = dir.path().toStdString() + "/sub/quillpane.sock";
    UnixSocketServer server { path };
    std::vector<PushData> received;

    void SetUp() override
    {
        // Each call records the push and answers success for the card it names. A reply that
        // carries a card therefore came from this handler.
        server.setOnDataReceived([this](const PushData &data) {
            received.push_back(data);
            return PushResponse::success(data.card);
        });
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
    }
    void TearDown() override { server.stop(); }
};

} // namespace

TEST_F(Server, AnswersOnePushPerConnectionAndTheFileIsPrivate)
{
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read and write the socket file, so other local users cannot push.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    int fd = connectTo(path);
    ASSERT_GE(fd, 0);
    const std::string request = R"({"card":"build","value":42})";
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    const std::string reply = readAll(fd);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].card, "build");
    ASSERT_FALSE(reply.empty());
    // The reply is the bare JSON value with no trailing newline. The reply is complete when the
    // server closes the connection, which it does after one push.
    EXPECT_NE(reply.back(), '\n');
    Json j = json::parse(reply);
    EXPECT_EQ(j["status"], "ok");
    EXPECT_EQ(j["card"], "build");
}

TEST_F(Server, RequestSplitAcrossWritesIsAnsweredOnce)
{
    int fd = connectTo(path);
    ASSERT_GE(fd, 0);
    ::send(fd, "{\"card\":\"sp", 11, 0);
    // The first 11 bytes are an unfinished object. Pumping events here lets the server read them,
    // and it must wait for more rather than answer or hand anything to the handler.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(received.empty());
    ::send(fd, "lit\"}", 5, 0);
    Json j = json::parse(readAll(fd));
    EXPECT_EQ(j["card"], "split");
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(Server, BadInputGetsItsAnswerAndSilentClientsNone)
{
    struct Case
    {
        std::string bytes;
        std::string messagePrefix;
    } cases[] = {
        { "\xff\xfe{}", "Invalid data" },
        { "[1,2]", "Invalid JSON: " },
        { "{\"card\":7}", "Invalid JSON: " },
    };
    // Each case closes its writing side after sending, so the server sees the end of the request.
    // The three cases are bytes that are not valid UTF-8, valid JSON that is not an object, and an
    // object whose card is not a string. None of them reaches the handler, and the error reply
    // carries no card.
    for (const auto &c : cases) {
        int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        ::send(fd, c.bytes.data(), c.bytes.size(), 0);
        ::shutdown(fd, SHUT_WR);
        Json j = json::parse(readAll(fd));
        EXPECT_EQ(j["status"], "error");
        EXPECT_FALSE(j.contains("card"));
        EXPECT_EQ(j["message"].get<std::string>().rfind(c.messagePrefix, 0), 0u) << j.dump();
    }
    // A client that closes without sending anything gets no reply at all, not even an error.
    int silent = connectTo(path);
    ::shutdown(silent, SHUT_WR);
    EXPECT_EQ(readAll(silent), "");
    EXPECT_TRUE(received.empty());
}

TEST_F(Server, IncompleteRequestIsDroppedAfterIdleTimeout)
{
    // The fixture's server is stopped first so the second server can bind the same path.
    server.stop();
    UnixSocketServer quick(path);
    quick.setIdleTimeout(std::chrono::milliseconds(50));
    quick.setOnDataReceived([](const PushData &d) { return PushResponse::success(d.card); });
    ASSERT_TRUE(quick.start(nullptr));
    int fd = connectTo(path);
    ::send(fd, "{\"card\":", 8, 0);
    // With a 50 ms idle time-out, the half-sent object is dropped silently well inside the 3000 ms
    // wait.
    EXPECT_EQ(readAll(fd, 3000), "");
    quick.stop();
}

TEST_F(Server, StopRemovesTheFileAndIsIdempotent)
{
    server.stop();
    server.stop();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_LT(connectTo(path), 0);
}

TEST(UnixSocketServerPath, LengthLimit)
{
    QTemporaryDir dir;
    std::string base = dir.path().toStdString() + "/";
    // The base plus padding gives paths of exactly 103 and 104 characters. The 103-character path
    // starts, while 104 is refused with kNameTooLong, and the failed server keeps no descriptor.
    std::string ok = base + std::string(103 - base.size(), 'a');
    std::string tooLong = base + std::string(104 - base.size(), 'b');
    UnixSocketServer good(ok);
    std::string error;
    EXPECT_TRUE(good.start(&error)) << error;
    good.stop();
    UnixSocketServer bad(tooLong);
    EXPECT_FALSE(bad.start(&error));
    EXPECT_EQ(error, "Socket path too long (max 104 chars)");
    EXPECT_EQ(bad.lastErrorCode(), UnixSocketServer::kNameTooLong);
    EXPECT_EQ(bad.socketFD(), -1);
    bad.stop();
}

TEST(UnixSocketServerReply, NoHandlerMeansNotReady)
{
    // replyFor works without start. With no handler set, every request gets this error.
    UnixSocketServer server("/nonexistent/never-started.sock");
    Json j = json::parse(server.replyFor(R"({"card":"x"})"));
    EXPECT_EQ(j["message"], "Server not ready");
}

// Clients that keep their writing side open get the error as soon as the bytes can no longer
// become one JSON value, not after the idle time-out.
TEST_F(Server, HopelessBytesAreAnsweredAtOnce)
{
    // With a 60-second idle time-out, any reply that arrives inside the 3000 ms wait proves the
    // server gave up on the bytes early. For the concatenated values, the first object is 12
    // characters long, so the error points at column 13.
    server.setIdleTimeout(std::chrono::seconds(60));
    struct Case
    {
        std::string bytes;
        std::string message; // prefix
    } cases[] = {
        { "hello", "Invalid JSON: parse error at line 1, column 1: syntax error while parsing value" },
        { "{\"card\":\"a\xff", "Invalid data" },
        { R"({"card":"a"}{"card":"b"})", "Invalid JSON: parse error at line 1, column 13: syntax error" },
        { "{\"card\":\"x\",}", "Invalid JSON: parse error" },
        // Past what the socket reads: the client is told why, not that its JSON broke off.
        { "{\"card\":\"x\",\"value\":\"" + std::string(UnixSocketServer::kMaxRequestBytes, 'v') + "\"}",
          "Request too large: the Unix socket takes 64 KiB at most; push larger bodies over HTTP" },
    };
    for (const auto &c : cases) {
        int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        ::send(fd, c.bytes.data(), c.bytes.size(), 0);
        const std::string reply = readAll(fd, 3000);
        ASSERT_FALSE(reply.empty()) << c.bytes;
        Json j = json::parse(reply);
        EXPECT_EQ(j["status"], "error");
        const std::string message = j["message"].get<std::string>();
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // Error messages start with the capitalised prefix and carry neither the lower-case
        // library wording nor its bracketed exception tag.
        EXPECT_EQ(message.find("invalid JSON"), std::string::npos) << message;
        EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(Server, ClientsPastTheCapAreClosedAtOnceWhileTheOthersStay)
{
    std::vector<int> idle;
    // The loop fills every client slot with a connection that sends nothing.
    for (std::size_t i = 0; i < UnixSocketServer::kMaxClients; ++i) {
        idle.push_back(connectTo(path));
        ASSERT_GE(idle.back(), 0);
        QCoreApplication::processEvents(); // accepts, so the short listen queue never fills
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One client past kMaxClients: connect succeeds, but the server closes it at once with no
    // reply, and idle[0] is still served afterwards. readAll closes the descriptors it reads from,
    // and the loop at the end closes the rest.
    const int refused = connectTo(path);
    ASSERT_GE(refused, 0); // the kernel accepts it; the server closes it unanswered
    EXPECT_EQ(readAll(refused, 3000), "");
    // An idle client still gets its answer.
    const std::string request = R"({"card":"kept"})";
    ::send(idle[0], request.data(), request.size(), 0);
    EXPECT_NE(readAll(idle[0]).find(R"("card":"kept")"), std::string::npos);
    for (std::size_t i = 1; i < idle.size(); ++i)
        ::close(idle[i]);
}
