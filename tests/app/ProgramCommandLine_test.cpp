// The built program as a newcomer meets it: help and version without a display, and the one
// line that says it runs, what the push server opened and how to stop it.
#include "support/ProgramHome.h"
#include "support/EventLoop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

using quillpane::test::programPath;

// Without any display at all: the command line must not need one.
QProcessEnvironment homeEnvironment(const QTemporaryDir &home)
{
    // Starts from the test home's environment and removes every display variable, so any display a
    // command needs shows up as a failure.
    QProcessEnvironment env = quillpane::test::programEnvironment(home.path());
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(name);
    return env;
}

// POSTs a JSON body to the program's push server; the whole answer, empty when none came.
std::string postJSON(std::uint16_t port, const std::string &path, const std::string &body)
{
    // A plain loopback socket instead of a Qt client, so that no event loop is needed while the
    // program answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        // Connection: close makes the server end the connection after its answer, so recv returns
        // 0 and the loop ends before the poll timeout.
        const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        pollfd p { fd, POLLIN, 0 };
        // Waits up to 5 seconds for each chunk; a silent server, an error or a closed connection
        // ends the read with whatever arrived.
        while (::poll(&p, 1, 5000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (fd >= 0)
        ::close(fd);
    return answer;
}

// Writes the defaults file of a home.
bool writeDefaults(const QTemporaryDir &home, const QByteArray &json)
{
    QDir().mkpath(home.path() + "/.config/quillpane");
    QFile defaults(home.path() + "/.config/quillpane/defaults.json");
    // False unless the folder could be made, the file opened and every byte written.
    return defaults.open(QIODevice::WriteOnly) && defaults.write(json) == json.size();
}

// What the program printed, headless in a home, until its start line; it is stopped then.
struct Printed
{
    QString output;
    QString errors;
    // False when the program did not exit within the wait after terminate; tests assert it before
    // reading output.
    bool stopped = false;
};

// Runs the program offscreen and reads stdout in 100 ms steps until the start line appears or 15
// seconds pass, then stops it and collects what is left of both streams.
Printed printedUntilRunning(const QTemporaryDir &home)
{
    QProcessEnvironment env = homeEnvironment(home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(programPath(), {});
    Printed printed;
    if (!program.waitForStarted())
        return printed;
    QDeadlineTimer deadline(15000);
    while (!printed.output.contains(QLatin1String("Quillpane is running")) && !deadline.hasExpired()) {
        program.waitForReadyRead(100);
        printed.output += QString::fromUtf8(program.readAllStandardOutput());
    }
    program.waitForReadyRead(300); // the rest of that line
    printed.output += QString::fromUtf8(program.readAllStandardOutput());
    program.terminate(); // Qt signals only a child it has not reaped yet
    // Output printed while shutting down is read after the exit, so it counts too.
    printed.stopped = program.waitForFinished(10000);
    printed.output += QString::fromUtf8(program.readAllStandardOutput());
    printed.errors = QString::fromUtf8(program.readAllStandardError());
    return printed;
}

// Each option must print and exit 0 with no display variable set at all.
TEST(ProgramCommandLineTest, HelpAndVersionNeedNoDisplay)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "program not built";
    QTemporaryDir home;
    struct Case
    {
        const char *argument;
        const char *expected;
    };
    const Case cases[] = {
        { "--help", "Usage: quillpane" },
        { "-h", "--toggle-main-window" },
        { "--version", "Quillpane " QUILLPANE_VERSION "\n" },
        { "-v", "Quillpane " QUILLPANE_VERSION "\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        QProcess program;
        program.setProcessEnvironment(homeEnvironment(home));
        program.start(programPath(), { c.argument });
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(QLatin1String(c.expected)));
    }
    // An empty home proves that the help and version paths start nothing and write no settings.
    EXPECT_TRUE(QDir(home.path()).isEmpty()); // nothing started, nothing written
}

TEST(ProgramCommandLineTest, MistakesAndAMissingDisplayOrRunningCopyAreSaidInOneLineAndExitWithAStatus)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "program not built";
    QTemporaryDir home;
    struct Case
    {
        QStringList arguments;
        const char *platform; // QT_QPA_PLATFORM, none when null
        int exitCode;
        const char *firstLine;
        bool usage;
    };
    // Mistakes in the arguments exit 2 and print the usage; a missing display or no running copy
    // to toggle exit 1 without it. The case with a null platform has no display variable at all.
    const Case cases[] = {
        { { "--frobnicate" }, "offscreen", 2, "quillpane: unknown option '--frobnicate'", true },
        { { "--toggle-main-window", "-x" }, "offscreen", 2, "quillpane: unknown option '-x'", true },
        { { "cards.json" }, "offscreen", 2, "quillpane: unexpected argument 'cards.json'", true },
        { {}, nullptr, 1,
          "quillpane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); to run it without one, "
          "start it as QT_QPA_PLATFORM=offscreen quillpane",
          false },
        { { "--toggle-main-window" }, "offscreen", 1, "quillpane: no running copy to toggle; start quillpane first",
          false },
        { { "--toggle-floating-panels" }, "offscreen", 1,
          "quillpane: no running copy to toggle; start quillpane first", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcessEnvironment env = homeEnvironment(home);
        if (c.platform)
            env.insert("QT_QPA_PLATFORM", c.platform);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(programPath(), c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit); // never a crash or a core dump
        EXPECT_EQ(program.exitCode(), c.exitCode);
        // Only stderr is read for messages: stdout must stay empty in every case.
        const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n');
        // Qt's own warnings (a runtime folder it makes) may come first; ours is the first of ours.
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [](const QString &l) { return l.startsWith(QLatin1String("quillpane")); });
        ASSERT_NE(first, lines.end()) << lines.join('\n').toStdString();
        EXPECT_EQ(first->toStdString(), c.firstLine);
        // The usage line appears only for mistakes in the arguments.
        EXPECT_EQ(lines.contains(QStringLiteral("Usage: quillpane [option]")), c.usage);
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

TEST(ProgramCommandLineTest, SaysOnceThatItRunsWhatThePushServerOpenedAndHowToStop)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "program not built";
    // Each run gets a fresh home and a free port, so the two runs share no settings or socket.
    for (const bool pushOn : { false, true }) {
        SCOPED_TRACE(pushOn ? "push server on" : "push server off");
        QTemporaryDir home;
        const std::uint16_t port = quillpane::test::freePort();
        // A user who had a card on the desktop and the notch panel on: headless neither opens.
        ASSERT_TRUE(writeDefaults(home, QStringLiteral(R"({"localPushServerEnabled": %1, "localPushHttpPort": %2,
            "notchPanelEnabled": true,
            "cardConfigs": [{"id": "454231F4-DDE6-4C8E-BA9B-721905CA2B45", "name": "Disk", "url": "",
                "refreshInterval": 60.0, "source": {"push": {"identifier": "disk"}}, "authType": "None",
                "headers": [], "jsonPathExtractions": [], "defaultMenuBar": false, "displayRules": []}],
            "desktopWidgetPanelStates": [{"cardId": "454231F4-DDE6-4C8E-BA9B-721905CA2B45", "x": 100,
                "topY": 100, "size": "medium"}]})")
                                            .arg(pushOn ? "true" : "false")
                                            .arg(port)
                                            .toUtf8()));
        // The defaults name a desktop panel and the notch panel; headless, neither may open or
        // complain.
        const Printed printed = printedUntilRunning(home);
        ASSERT_TRUE(printed.stopped);
        const QString &output = printed.output;
        const QString &errors = printed.errors;

        // Offscreen nothing can be seen: it says so once, and how to reach it, and nothing of
        // trays or windows (neither ours nor Qt's complaints about them).
        EXPECT_EQ(output.count(QLatin1String("Quillpane is running headless, with no display")), 1)
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("Stop it with Ctrl+C or kill"))) << output.toStdString();
        // None of these words may appear in either stream, which also keeps Qt's own warnings
        // about windows out.
        for (const char *word : { "tray", "window", "menu", "raise()" }) {
            EXPECT_FALSE(output.contains(QLatin1String(word))) << word << "\n" << output.toStdString();
            EXPECT_FALSE(errors.contains(QLatin1String(word))) << word << "\n" << errors.toStdString();
        }
        // With the push server on, the start line gives both the HTTP address and the socket under
        // the home; off, it names the setting and the defaults file that turn it on.
        if (pushOn) {
            EXPECT_TRUE(output.contains(QStringLiteral("reach it through its push server at http://127.0.0.1:%1")
                                            .arg(port)))
                << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("socket %1/run/quillpane.sock").arg(home.path())))
                << output.toStdString();
        } else {
            EXPECT_TRUE(output.contains(QStringLiteral("the push server is off (turn it on with "
                                                       "\"localPushServerEnabled\": true in %1/.config/quillpane/"
                                                       "defaults.json), so nothing can reach it")
                                            .arg(home.path())))
                << output.toStdString();
        }
    }
}

// Another program holds the HTTP port: the terminal names the transport and the port, and the
// push server runs its other transports, which the start line gives.
TEST(ProgramCommandLineTest, AHeldPortIsNamedAndTheOtherTransportsRun)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "program not built";
    // Binding to port 0 lets the system choose a free port; listen keeps it occupied, and
    // getsockname reads back the chosen number.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int held = ntohs(address.sin_port);

    QTemporaryDir home;
    // The program is told to use exactly the port held above, so its HTTP transport must fail.
    ASSERT_TRUE(writeDefaults(
        home, QStringLiteral(R"({"localPushServerEnabled": true, "localPushHttpPort": %1})").arg(held).toUtf8()));
    const Printed printed = printedUntilRunning(home);
    ::close(holder);
    // The holder was closed only after the program had stopped, so the port stayed taken for its
    // whole run.
    ASSERT_TRUE(printed.stopped);
    const QString &output = printed.output;

    EXPECT_TRUE(output.contains(QStringLiteral("\u2717 HTTP server failed: port %1 is in use\n").arg(held)))
        << output.toStdString();
    // The socket and the drop folder still start and are listed, while the HTTP address is left
    // out.
    EXPECT_TRUE(output.contains(QStringLiteral("reach it through its push server at socket %1/run/quillpane.sock, "
                                               "drop folder ")
                                    .arg(home.path())))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("http://127.0.0.1:%1").arg(held))) << output.toStdString();
}

// What a terminal shows while the program runs and saves its cards' states: by default the
// start line and problems only; with --verbose the routine lines as well.
TEST(ProgramCommandLineTest, PrintsRoutineLinesOnlyWhenVerbose)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "program not built";
    // Each mode runs in its own home with its own free port.
    for (const bool verbose : { false, true }) {
        SCOPED_TRACE(verbose ? "--verbose" : "default");
        QTemporaryDir home;
        const std::uint16_t port = quillpane::test::freePort();
        ASSERT_TRUE(writeDefaults(
            home, QStringLiteral(R"({"localPushServerEnabled": true, "localPushHttpPort": %1})").arg(port).toUtf8()));
        QProcessEnvironment env = homeEnvironment(home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(programPath(), verbose ? QStringList { "--verbose" } : QStringList {});
        ASSERT_TRUE(program.waitForStarted());
        // The default cards run their scripts; their states are saved once they have results.
        const QString cache = home.path() + "/.local/share/Quillpane/state_cache.json";
        QDeadlineTimer deadline(30000);
        // Polls for the state cache for up to 30 seconds; each wait lasts at most 100 ms.
        while (!QFileInfo::exists(cache) && !deadline.hasExpired())
            program.waitForFinished(100);
        ASSERT_TRUE(QFileInfo::exists(cache));
        // A push that asks for a notification: sending it is routine too.
        const std::string created = postJSON(
            port, "/mcp",
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card","arguments":)"
            R"({"name":"Build","identifier":"build"}}})");
        // The MCP call creates a card with the identifier build, which the push that follows
        // names.
        ASSERT_NE(created.find(" 200 "), std::string::npos) << created;
        const std::string pushed = postJSON(port, "/push/build", R"({"notification":{"title":"Done","body":"ok"}})");
        ASSERT_NE(pushed.find(" 200 "), std::string::npos) << pushed;
        QString output;
        // In the default mode the notification line never comes, so the shorter wait only bounds
        // the test.
        QDeadlineTimer sent(verbose ? 5000 : 1000);
        while (!output.contains(QLatin1String("NotificationService:")) && !sent.hasExpired()) {
            program.waitForReadyRead(100);
            output += QString::fromUtf8(program.readAllStandardOutput());
        }
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
        output += QString::fromUtf8(program.readAllStandardOutput());

        // The start line shows in both modes, and only once.
        EXPECT_EQ(output.count(QLatin1String("Quillpane is running")), 1) << output.toStdString();
        // Each routine line must appear exactly when --verbose is given.
        for (const char *routine : { "CardStateCache: Saved ", "[PluginManager] Created plugin directory",
                                     "[PluginManager] Started monitoring", "Starting Local Push Server",
                                     "Local Push Server started", "Local Push Server stopped",
                                     "NotificationService: send() called \u2014 \"Done\"" })
            EXPECT_EQ(output.contains(QString::fromUtf8(routine)), verbose) << routine << "\n" << output.toStdString();
        // Besides the start line, only lines that report missing notifications or a failed send
        // are allowed.
        if (!verbose) {
            // Besides the start line, only lines that tell of something missing.
            for (const QString &line : output.split('\n', Qt::SkipEmptyParts))
                EXPECT_TRUE(line.startsWith(QLatin1String("Quillpane is running")) ||
                            line.startsWith(QLatin1String("Quillpane: Notifications disabled")) ||
                            line.startsWith(QLatin1String("NotificationService: Failed to send")))
                    << line.toStdString();
        }
    }
}

} // namespace
