// The built program stops in order on SIGTERM, SIGINT and SIGHUP while a card's script still
// runs: the script and what it started are ended, and Qt has no process to kill with a warning.
// What it answered is kept, written before anything that may take its time; and a stop that
// hangs (on a standard output nobody reads) is still ended.
#include "model/Json.h"
#include "model/Uuid.h"
#include "model/records/CardConfig.h"
#include "platform/ThreadSanitizer.h"
#include "support/EventLoop.h"
#include "support/OutputPipe.h"
#include "support/ProgramHome.h"
#include "support/ProcessAlive.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quillpane;

namespace {

bool alive(pid_t pid)
{
    return test::processAlive(pid);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeDefaults(const QString &home, const std::vector<CardConfig> &cards, Json stored = Json::object())
{
    stored["cardConfigs"] = toJson(cards);
    stored["defaultCardsV2Installed"] = true;
    const QString config = home + "/.config/quillpane";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile defaults(config + "/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(QByteArray::fromStdString(json::dump(stored)));
}

// A card whose script runs `body`, which may use $SEEN, a file in the home.
CardConfig scriptCard(const QString &home, const QString &body)
{
    const QString script = home + "/long.sh";
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/bash\nSEEN='%1/seen'\n%2").arg(home, body).toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    CardConfig card;
    card.id = Uuid::random();
    card.name = "Long";
    card.source = CardSource::pull(PullMode::script);
    card.scriptPath = script.toStdString();
    return card;
}

// A home whose one card runs a script that writes its pid and its child's, then waits.
void seedHome(const QString &home, const QString &pidFile)
{
    writeDefaults(home, { scriptCard(home, QStringLiteral("sleep 60 &\necho \"$$ $!\" > '%1'\nwait\n").arg(pidFile)) });
}

// The head of the answer to one request over HTTP, empty when none came (nothing listens yet,
// or it closed).
std::string answerHead(std::uint16_t port, const std::string &method, const std::string &path,
                       const std::string &body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(20000))
        return {};
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    socket.write(request.data(), static_cast<qint64>(request.size()));
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n\r\n")).toStdString();
}

// Its status line.
std::string ask(std::uint16_t port, const std::string &method, const std::string &path, const std::string &body = {})
{
    const std::string head = answerHead(port, method, path, body);
    return head.substr(0, head.find("\r\n"));
}

std::string counterPush(int n)
{
    char value[16];
    std::snprintf(value, sizeof value, "n%06d", n);
    return std::string(R"({"card":"counter","value":")") + value + "\"}";
}

// The text a counter value is kept as in the state cache.
std::string keptValue(int n)
{
    char value[16];
    std::snprintf(value, sizeof value, "\"n%06d\"", n);
    return value;
}

// A home with a push card "counter" and the push server on `port`; `cards` besides.
void seedPushHome(const QString &home, std::uint16_t port, std::vector<CardConfig> cards = {})
{
    CardConfig counter;
    counter.id = Uuid::random();
    counter.name = "Counter";
    counter.source = CardSource::push("counter");
    cards.push_back(counter);
    Json settings = Json::object();
    settings["localPushServerEnabled"] = true;
    settings["localPushHttpPort"] = port;
    writeDefaults(home, cards, settings);
}

// Whether the program's main thread is waiting to write to its standard output.
bool writingToStandardOutput(qint64 pid)
{
    return readFile(QStringLiteral("/proc/%1/syscall").arg(pid)).startsWith("1 0x1 ");
}

// Whether the program catches `signal` (its handler is in place).
bool catches(qint64 pid, int signal)
{
    for (const QByteArray &line : readFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

TEST(ProgramStop, EachStopSignalEndsRunningScriptsInOrderWithoutAWarning)
{
    const QString program = test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir home;
        const QString pidFile = home.path() + "/pids";
        seedHome(home.path(), pidFile);

        QProcess quillpane;
        quillpane.setProcessEnvironment(test::programEnvironment(home.path()));
        quillpane.start(program, {});
        ASSERT_TRUE(quillpane.waitForStarted());
        QDeadlineTimer deadline(20000);
        while (readFile(pidFile).split(' ').size() < 2 && !deadline.hasExpired())
            quillpane.waitForFinished(50);
        const QList<QByteArray> pids = readFile(pidFile).trimmed().split(' ');
        ASSERT_EQ(pids.size(), 2) << "the script did not start";

        ::kill(static_cast<pid_t>(quillpane.processId()), signal);
        ASSERT_TRUE(quillpane.waitForFinished(20000));
        EXPECT_EQ(quillpane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillpane.exitCode(), 0);
        const QString errors = QString::fromUtf8(quillpane.readAllStandardError());
        EXPECT_FALSE(errors.contains("QProcess")) << errors.toStdString();
        for (const QByteArray &pid : pids)
            EXPECT_FALSE(alive(static_cast<pid_t>(pid.toInt()))) << "left running: " << pid.toStdString();
    }
}

// Pushes answered 200 are applied and written to the state cache before the scripts are asked to
// stop (that may take the stop's whole grace), and they are in the cache once the program has
// ended in order.
TEST(ProgramStop, AnsweredPushesAreWrittenBeforeScriptsAreStoppedAndKept)
{
    const QString program = test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir home;
        const QString cache = home.path() + "/.local/share/Quillpane/state_cache.json";
        // On its stop request the script keeps a copy of the cache as it then stands.
        CardConfig script = scriptCard(home.path(), QStringLiteral("trap 'cp \"%1\" \"$SEEN\"; exit 0' TERM\n"
                                                                   "touch \"$SEEN.ready\"\nsleep 60 &\nwait\n")
                                                        .arg(cache));
        const std::uint16_t port = test::freePort();
        seedPushHome(home.path(), port, { script });

        QProcess quillpane;
        quillpane.setProcessEnvironment(test::programEnvironment(home.path()));
        quillpane.start(program, {});
        ASSERT_TRUE(quillpane.waitForStarted());
        QDeadlineTimer ready(30000);
        while (!QFileInfo::exists(home.path() + "/seen.ready") && !ready.hasExpired())
            quillpane.waitForFinished(50);
        ASSERT_TRUE(QFileInfo::exists(home.path() + "/seen.ready")) << "the script did not start";
        while (ask(port, "GET", "/health") != "HTTP/1.1 200 OK" && !ready.hasExpired())
            quillpane.waitForFinished(50);

        // A stream of values, each answered before the next; the signal follows the last answer
        // at once, well within the second that saves of the cache are gathered over.
        std::string last;
        for (int n = 1; n <= 30; ++n) {
            ASSERT_EQ(ask(port, "POST", "/push", counterPush(n)), "HTTP/1.1 200 OK") << "push " << n;
            last = keptValue(n);
        }
        ::kill(static_cast<pid_t>(quillpane.processId()), signal);
        ASSERT_TRUE(quillpane.waitForFinished(30000));
        EXPECT_EQ(quillpane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillpane.exitCode(), 0) << quillpane.readAllStandardError().toStdString();

        EXPECT_TRUE(readFile(home.path() + "/seen").contains(last.c_str()))
            << "the cache did not hold " << last << " when the script was asked to stop";
        EXPECT_TRUE(readFile(cache).contains(last.c_str())) << "the cache lost " << last;
    }
}

// The main thread may get to a stop signal late (a busy machine gives it little time); here it
// is held up on its standard output as the stop begins. The push server hears of the signal at
// once all the same: what arrives after it is answered 503 with Retry-After, so no push is
// answered that the stop would not keep, and once the main thread goes on, every push answered
// 200, before the signal or after it, is in the state cache and the program ends in order.
TEST(ProgramStop, AfterAStopSignalThePushServerTakesNoNewPushAndEveryAnsweredOneIsKept)
{
#ifdef QUILLPANE_THREAD_SANITIZER
    // The signal may reach the main thread while it waits on its standard output, where
    // ThreadSanitizer holds it until that thread leaves the call: no watch hears of it meanwhile.
    GTEST_SKIP() << "ThreadSanitizer holds a signal until the thread it reached leaves its call";
#endif
    const QString program = test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir home;
        const std::uint16_t port = test::freePort();
        seedPushHome(home.path(), port);
        // Each routine line of the stop (--verbose) waits while standard output is full.
        test::OutputPipe output;
        ASSERT_TRUE(output.ok());
        QProcess quillpane;
        quillpane.setProcessEnvironment(test::programEnvironment(home.path()));
        output.attach(quillpane);
        quillpane.start(program, { "--verbose" });
        ASSERT_TRUE(quillpane.waitForStarted());
        QDeadlineTimer ready(30000);
        while (ask(port, "GET", "/health") != "HTTP/1.1 200 OK" && !ready.hasExpired())
            quillpane.waitForFinished(50);

        int n = 0;
        int lastAnswered = 0;
        const auto push = [&] {
            const std::string head = answerHead(port, "POST", "/push", counterPush(++n));
            if (head.rfind("HTTP/1.1 200 ", 0) == 0)
                lastAnswered = n;
            return head;
        };
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(ask(port, "POST", "/push", counterPush(++n)), "HTTP/1.1 200 OK") << "push " << n;
        lastAnswered = n;
        output.fill();

        ::kill(static_cast<pid_t>(quillpane.processId()), signal);
        // Until the server refuses; a push answered 200 before it came must be kept too.
        std::string refused;
        for (QDeadlineTimer tries(30000); refused.empty() && !tries.hasExpired() && quillpane.state() == QProcess::Running;) {
            const std::string head = push();
            if (head.rfind("HTTP/1.1 200 ", 0) != 0)
                refused = head;
        }
        // Standard output takes lines again: the stop goes on.
        for (QDeadlineTimer stopping(30000); quillpane.state() == QProcess::Running && !stopping.hasExpired();) {
            output.drain();
            quillpane.waitForFinished(20);
        }
        ASSERT_EQ(quillpane.state(), QProcess::NotRunning) << "the program did not end";
        EXPECT_EQ(refused.substr(0, refused.find("\r\n")), "HTTP/1.1 503 Service Unavailable")
            << "after the signal, pushes were answered until the end";
        EXPECT_NE(refused.find("\r\nRetry-After: 1"), std::string::npos) << refused;
        EXPECT_EQ(quillpane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillpane.exitCode(), 0) << quillpane.readAllStandardError().toStdString();
        EXPECT_TRUE(readFile(home.path() + "/.local/share/Quillpane/state_cache.json").contains(keptValue(lastAnswered).c_str()))
            << "the cache lost " << keptValue(lastAnswered) << ", answered 200";
    }
}

// With its standard output a pipe nobody reads, the program's main thread waits forever on its
// first line. A stop signal then ends it all the same, by the forced way at the deadline, saying
// so on standard error.
TEST(ProgramStop, AStopStuckOnAStandardOutputNobodyReadsIsEndedAtTheDeadline)
{
#ifdef QUILLPANE_THREAD_SANITIZER
    // The kernel hands the signal to the main thread, stuck in its write. ThreadSanitizer's own
    // handler takes it there and holds it until that thread leaves the call it is in, which it
    // never does: the program's handler does not run, and no watch can learn of the signal.
    GTEST_SKIP() << "ThreadSanitizer holds a signal until the thread it reached leaves its call";
#endif
    const QString program = test::programPath();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "program not built";
    if (readFile(QStringLiteral("/proc/self/syscall")).isEmpty())
        GTEST_SKIP() << "/proc does not tell what a process waits in";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir home;
        writeDefaults(home.path(), {});
        // A full pipe: any write to it waits.
        test::OutputPipe output;
        ASSERT_TRUE(output.ok());
        output.fill();

        QProcess quillpane;
        quillpane.setProcessEnvironment(test::programEnvironment(home.path()));
        output.attach(quillpane);
        quillpane.start(program, {});
        ASSERT_TRUE(quillpane.waitForStarted());
        const qint64 pid = quillpane.processId();
        QDeadlineTimer stuck(30000);
        while (!(writingToStandardOutput(pid) && catches(pid, signal)) && !stuck.hasExpired())
            quillpane.waitForFinished(20);
        const bool wasStuck = writingToStandardOutput(pid) && catches(pid, signal);
        if (wasStuck)
            ::kill(static_cast<pid_t>(pid), signal);
        // Generous: the deadline is longer in a sanitized build.
        const bool ended = quillpane.waitForFinished(60000);
        if (!ended) {
            quillpane.kill();
            quillpane.waitForFinished();
        }
        ASSERT_TRUE(wasStuck) << "the program never waited on its standard output";
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_EQ(quillpane.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillpane.exitCode(), 128 + signal);
        EXPECT_TRUE(quillpane.readAllStandardError().contains("not stopped in order"));
    }
}
