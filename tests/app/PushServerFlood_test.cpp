// Runs the built program with the usual desktop limit of 1,024 open files and floods its
// push server with idle connections and WebSockets: the health check keeps answering within
// a second throughout, and the program's memory stays bounded.
#include "support/ProgramHome.h"
#include "support/EventLoop.h"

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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int connectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole answer to GET /health, or empty when none came within the time given.
std::string health(std::uint16_t port, int timeoutMs)
{
    const int fd = connectLoopback(port);
    if (fd < 0)
        return {};
    const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    std::string answer;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        QElapsedTimer timer;
        timer.start();
        char buffer[1024];
        for (;;) {
            const int left = timeoutMs - static_cast<int>(timer.elapsed());
            pollfd p { fd, POLLIN, 0 };
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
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

} // namespace

TEST(PushServerFloodTest, HealthAnswersThroughAFloodOfIdleConnectionsAndALargeDropFileAtTheDesktopFileLimit)
{
    const QString program = quillpane::test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";
    // The flood needs more descriptors on this side than the program gets.
    rlimit own {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < 4096)
        GTEST_SKIP() << "this process may open only " << own.rlim_max << " files";
    const rlimit raised { std::max<rlim_t>(own.rlim_cur, 4096), own.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);

    QTemporaryDir home;
    const std::uint16_t port = quillpane::test::freePort();
    ASSERT_TRUE(QDir(home.path()).mkpath(".config/quillpane"));
    QFile defaults(home.path() + "/.config/quillpane/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QStringLiteral(R"({"localPushServerEnabled":true,"localPushHttpPort":%1})").arg(port).toUtf8());
    defaults.close();

    const QProcessEnvironment env = quillpane::test::programEnvironment(home.path());
    QProcess quillpane;
    quillpane.setProcessEnvironment(env);
    quillpane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillpane.setChildProcessModifier([] {
        const rlimit desktop { 1024, 1024 };
        ::setrlimit(RLIMIT_NOFILE, &desktop);
    });
    quillpane.start(program, {});
    ASSERT_TRUE(quillpane.waitForStarted());
    const auto cleanup = qScopeGuard([&] {
        quillpane.terminate();
        quillpane.waitForFinished(10000);
    });

    QDeadlineTimer ready(15000);
    while (health(port, 500).find("200 OK") == std::string::npos) {
        ASSERT_FALSE(ready.hasExpired()) << "the push server did not come up on port " << port;
        quillpane.waitForFinished(100);
    }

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
            const std::string answer = health(port, 1000);
            slowest = std::max(slowest, timer.elapsed());
            EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 200 OK") << "after " << i + 1;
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
    const std::string after = health(port, 1000);
    EXPECT_EQ(after.substr(0, after.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_TRUE(QFile::exists(bigDrop)) << "a drop file too large to read stays in place";
}
