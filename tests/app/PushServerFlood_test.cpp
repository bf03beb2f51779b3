// Runs the built program with the usual desktop limit of 1,024 open files and floods its
// push server with idle connections, WebSockets and trickling requests: the health check keeps
// answering throughout (how fast is printed; a busy machine only makes it later), and the program's
// memory stays bounded.
#include "platform/ThreadSanitizer.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "support/ProgramHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using quillpane::test::connectLoopback;

// True once `answer` holds a head and as much body as its Content-Length says.
bool wholeAnswer(const std::string &answer)
{
    const auto headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    std::string head = answer.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto length = head.find("\r\ncontent-length:");
    if (length == std::string::npos)
        return false; // read until the server closes
    const std::size_t body = std::strtoul(head.c_str() + length + 17, nullptr, 10);
    return answer.size() - (headEnd + 4) >= body;
}

// The whole answer to a request sent at once, or what came of it within the time given.
std::string answerTo(std::uint16_t port, const std::string &request, int timeoutMs)
{
    const int fd = connectLoopback(port);
    if (fd < 0)
        return {};
    std::string answer;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        QElapsedTimer timer;
        timer.start();
        char buffer[65536];
        for (;;) {
            const int left = timeoutMs - static_cast<int>(timer.elapsed());
            pollfd p { fd, POLLIN, 0 };
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
            if (wholeAnswer(answer))
                break;
        }
    }
    ::close(fd);
    return answer;
}

std::string health(std::uint16_t port, int timeoutMs)
{
    return answerTo(port, "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n",
                    timeoutMs);
}

std::string statusLine(const std::string &answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

// Why a flood cannot be run here, or nothing: the program must be built, and this process must
// be able to open more files than the program gets (its limit is raised so).
std::optional<std::string> floodUnavailable()
{
    if (!QFileInfo(quillpane::test::programPath()).isExecutable())
        return "program not built";
    rlimit own {};
    if (::getrlimit(RLIMIT_NOFILE, &own) != 0 || own.rlim_max < 4096)
        return "this process may not open 4,096 files";
    const rlimit raised { std::max<rlim_t>(own.rlim_cur, 4096), own.rlim_max };
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0)
        return "this process may not open 4,096 files";
    return std::nullopt;
}

std::string post(std::uint16_t port, const std::string &path, const std::string &body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        body;
}

long residentKiB(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Starts the built program in `home` with its push server on, and waits for its health check.
// With `desktopFileLimit`, it may open 1,024 files, as a desktop session usually lets it.
void startWithPushServer(QProcess &quillpane, const QTemporaryDir &home, std::uint16_t port,
                         bool desktopFileLimit = false)
{
    if (desktopFileLimit) {
        quillpane.setChildProcessModifier([] {
            const rlimit desktop { 1024, 1024 };
            ::setrlimit(RLIMIT_NOFILE, &desktop);
        });
    }
    ASSERT_TRUE(QDir(home.path()).mkpath(".config/quillpane"));
    QFile defaults(home.path() + "/.config/quillpane/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QStringLiteral(R"({"localPushServerEnabled":true,"localPushHttpPort":%1})").arg(port).toUtf8());
    defaults.close();
    quillpane.setProcessEnvironment(quillpane::test::programEnvironment(home.path()));
    quillpane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillpane.start(quillpane::test::programPath(), {});
    ASSERT_TRUE(quillpane.waitForStarted());
    QDeadlineTimer ready(60000);
    while (health(port, 500).find("200 OK") == std::string::npos) {
        ASSERT_FALSE(ready.hasExpired()) << "the push server did not come up on port " << port;
        quillpane.waitForFinished(100);
    }
}

} // namespace

// The built program with its push server on, for the tests of what its memory does: a
// sanitizer's allocator keeps freed memory by design, so they run only without one.
class PushServerMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef QUILLPANE_SANITIZED
        GTEST_SKIP() << "a sanitizer's allocator keeps freed memory by design";
#endif
        if (!QFileInfo(quillpane::test::programPath()).isExecutable())
            GTEST_SKIP() << "program not built";
        startWithPushServer(quillpane, home, port);
    }
    void TearDown() override
    {
        quillpane.terminate();
        quillpane.waitForFinished(10000);
    }

    long resident() const { return residentKiB(quillpane.processId()); }
    // Waits a while for the memory to go back to no more than 48 MiB above `before`; where it
    // came to.
    long settledFrom(long before)
    {
        long after = resident();
        QDeadlineTimer settle(60000);
        while (!settle.hasExpired() && (after = resident()) > before + 48 * 1024)
            quillpane.waitForFinished(100);
        return after;
    }

    QTemporaryDir home;
    const std::uint16_t port = quillpane::test::freePort();
    QProcess quillpane;
};

TEST(PushServerFloodTest, HealthAnswersThroughAFloodOfIdleConnectionsAndALargeDropFileAtTheDesktopFileLimit)
{
    if (const auto why = floodUnavailable())
        GTEST_SKIP() << *why;
    QTemporaryDir home;
    const std::uint16_t port = quillpane::test::freePort();
    QProcess quillpane;
    const auto cleanup = qScopeGuard([&] {
        quillpane.terminate();
        quillpane.waitForFinished(10000);
    });
    startWithPushServer(quillpane, home, port, true);
    if (HasFatalFailure())
        return;

    // A drop file too large to take lies in the drop folder throughout: it is skipped off the
    // main thread and left where it is.
    const QString bigDrop = home.path() + "/.local/share/Quillpane/push/big.json";
    ASSERT_TRUE(QDir(home.path()).mkpath(".local/share/Quillpane/push"));
    {
        QFile big(bigDrop);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, ' ');
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(big.write(block), block.size());
    }

    // 1,000 WebSocket handshakes, then 1,000 connections that send nothing, with a health
    // check after every 100.
    const std::string handshake = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    std::vector<int> flood;
    qint64 slowest = 0;
    for (int i = 0; i < 2000; ++i) {
        const int fd = connectLoopback(port);
        ASSERT_GE(fd, 0) << "connection " << i;
        if (i < 1000)
            ::send(fd, handshake.data(), handshake.size(), MSG_NOSIGNAL);
        flood.push_back(fd);
        if (i % 100 == 99) {
            QElapsedTimer timer;
            timer.start();
            const std::string answer = health(port, 20000);
            slowest = std::max(slowest, timer.elapsed());
            EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK") << "after " << i + 1;
        }
    }
    const long rss = residentKiB(quillpane.processId());
    std::printf("flood: slowest health answer %lld ms, resident memory %ld KiB\n",
                static_cast<long long>(slowest), rss);
    EXPECT_GT(rss, 0);
    EXPECT_LT(rss, 512 * 1024); // far under the buffer caps: idle connections hold next to nothing
    EXPECT_EQ(quillpane.state(), QProcess::Running);

    for (const int fd : flood)
        ::close(fd);
    const std::string after = health(port, 20000);
    EXPECT_EQ(statusLine(after), "HTTP/1.1 200 OK");
    EXPECT_TRUE(QFile::exists(bigDrop)) << "a drop file too large to read stays in place";
}

// A careless peer's flood: 600 requests that send their head and then their body a byte at a
// time, reconnecting whenever the server closes them, hold every place the server has. A request
// sent whole still gets one each time: the health check and a small push are answered.
TEST(PushServerFloodTest, RequestsSentWholeAreAnsweredWhileTricklingRequestsHoldEveryPlace)
{
    if (const auto why = floodUnavailable())
        GTEST_SKIP() << *why;
    QTemporaryDir home;
    const std::uint16_t port = quillpane::test::freePort();
    QProcess quillpane;
    std::vector<int> tricklers(600, -1);
    const auto cleanup = qScopeGuard([&] {
        for (const int fd : tricklers) {
            if (fd >= 0)
                ::close(fd);
        }
        quillpane.terminate();
        quillpane.waitForFinished(10000);
    });
    startWithPushServer(quillpane, home, port, true);
    if (HasFatalFailure())
        return;

    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string head = "POST /push HTTP/1.1\r\n" + host + "Content-Length: 100\r\n\r\n";
    const std::string value(1000, 'v');
    const std::string push = R"({"card":"none","value":")" + value + R"("})";
    const std::string smallPush = post(port, "/push", push);
    int replaced = 0;
    qint64 slowest = 0;
    // Fewer rounds than the body has bytes: no trickling request ever completes.
    for (int round = 0; round < 10; ++round) {
        for (int &fd : tricklers) {
            pollfd closedByServer { fd, POLLIN, 0 };
            if (fd >= 0 && ::poll(&closedByServer, 1, 0) > 0) {
                ::close(fd);
                fd = -1;
                ++replaced;
            }
            if (fd < 0) {
                fd = connectLoopback(port);
                ASSERT_GE(fd, 0);
                ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            }
            ::send(fd, "x", 1, MSG_NOSIGNAL);
        }
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(statusLine(health(port, 20000)), "HTTP/1.1 200 OK") << "round " << round;
        // No card has that name: answered by the card store on the main thread all the same.
        EXPECT_EQ(statusLine(answerTo(port, smallPush, 20000)), "HTTP/1.1 404 Not Found")
            << "round " << round;
        slowest = std::max(slowest, timer.elapsed());
    }
    std::printf("trickling flood: %d trickling requests replaced, slowest health check and push %lld ms\n",
                replaced, static_cast<long long>(slowest));
    EXPECT_GT(replaced, 0) << "the flood filled every place";
    EXPECT_EQ(quillpane.state(), QProcess::Running);
}

TEST_F(PushServerMemoryTest, MemoryOfLargeRequestsGoesBackOnceTheyAreGone)
{
    const long before = resident();

    // 40 clients each announce 15 MB and send what the server takes of 14 within a moment:
    // together far past the bytes it reads at once, so most of them wait, unread.
    constexpr std::size_t announced = 15 * 1000 * 1000;
    const std::string head = "POST /push/big HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n";
    const std::string block(1000 * 1000, 'x');
    std::vector<int> clients;
    for (int i = 0; i < 40; ++i) {
        const int fd = connectLoopback(port);
        ASSERT_GE(fd, 0) << "client " << i;
        clients.push_back(fd);
        const timeval moment { 0, 100 * 1000 };
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &moment, sizeof moment);
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        for (int sent = 0; sent < 14; ++sent) {
            if (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(block.size()))
                break; // not read for now, or answered and closed
        }
    }
    const long peak = resident();
    for (const int fd : clients)
        ::close(fd);
    EXPECT_EQ(health(port, 20000).substr(0, 15), "HTTP/1.1 200 OK");

    // Given back within a few seconds: no more than 48 MiB above where it started.
    const long after = settledFrom(before);
    std::printf("large requests: resident %ld KiB before, %ld KiB with them, %ld KiB after\n", before, peak, after);
    EXPECT_LE(after, before + 48 * 1024);
}

// Clients that ask for every card's values and never read the answer hold one copy of it between
// them while the cards stay the same: the program's memory grows by about one answer, not one
// per client, the health check answers meanwhile, and the memory goes back once they close.
TEST_F(PushServerMemoryTest, ClientsThatNeverReadTheirListOfCardsHoldOneCopyOfIt)
{
    // Four cards near what one card may keep: a list of about 15 MB.
    const std::string value(64000, 'v');
    for (int card = 0; card < 4; ++card) {
        const std::string id = "c" + std::to_string(card);
        const std::string created = answerTo(
            port,
            post(
                port, "/mcp",
                R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card","arguments":{"name":")" +
                    id + R"(","identifier":")" + id + R"("}}})"),
            20000);
        ASSERT_EQ(created.substr(0, 15), "HTTP/1.1 200 OK") << created;
        std::string items;
        for (int n = 0; n < 60; ++n)
            items += std::string(n ? "," : "") + R"({"title":"Item )" + std::to_string(n) +
                R"(","type":"text","value":")" + value + R"("})";
        const std::string pushed =
            answerTo(port, post(port, "/push/" + id, R"({"items":[)" + items + "]}"), 20000);
        ASSERT_EQ(pushed.substr(0, 15), "HTTP/1.1 200 OK") << pushed.substr(0, 300);
    }
    const std::string listCards = post(
        port, "/mcp", R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_cards"}})");
    const std::string whole = answerTo(port, listCards, 60000);
    ASSERT_EQ(whole.substr(0, 15), "HTTP/1.1 200 OK");
    ASSERT_GT(whole.size(), 15u * 1000 * 1000);
    const long before = resident();

    std::vector<int> silent;
    for (int i = 0; i < 48; ++i) {
        const int fd = connectLoopback(port, 4096);
        ASSERT_GE(fd, 0) << "client " << i;
        silent.push_back(fd);
        ASSERT_EQ(::send(fd, listCards.data(), listCards.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(listCards.size()));
    }
    // Every one of them is answered (its answer begins to arrive), and none reads on.
    long peak = before;
    QDeadlineTimer answered(120000);
    for (const int fd : silent) {
        pollfd p { fd, POLLIN, 0 };
        while (::poll(&p, 1, 100) == 0) {
            peak = std::max(peak, resident());
            ASSERT_FALSE(answered.hasExpired()) << "a client got no answer";
        }
    }
    peak = std::max(peak, resident());
    EXPECT_EQ(health(port, 20000).substr(0, 15), "HTTP/1.1 200 OK");
    // One answer laid out (its text held once, its working memory gone), not 48.
    EXPECT_LE(peak, before + 160 * 1024);

    for (const int fd : silent)
        ::close(fd);
    const long after = settledFrom(before);
    std::printf("48 silent list_cards: resident %ld KiB before, %ld KiB at most with them, %ld KiB after\n",
                before, peak, after);
    EXPECT_LE(after, before + 48 * 1024);
}
