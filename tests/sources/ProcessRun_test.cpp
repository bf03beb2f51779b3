/*
 * Tests for ProcessRun, which runs a program directly with its argument list and reports an
 * Outcome: how the run ended (exit code, signal, failure to start, output limit), its standard
 * output and its standard error. The `run` helper starts a request and pumps the event loop
 * through `test::waitUntil` until the completion callback has filled the outcome. Other tests
 * cover the working folder and environment additions. The last two tests end programs that are
 * still running, through `stopAll` and by deleting the run object, and check that the programs and
 * their children are gone and that Qt logged nothing.
 */
#include "sources/ProcessRun.h"

#include "support/EventLoop.h"
#include "support/ProcessAlive.h"
#include "support/SharedStateCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <optional>
#include <vector>

using namespace quillpane;
using Ending = ProcessRun::Outcome::Ending;

namespace {

// Waits up to twenty seconds for the callback; on timeout the expectation fails and a default
// Outcome is returned, so the caller's checks fail instead of reading an empty optional.
ProcessRun::Outcome run(ProcessRun::Request request)
{
    std::optional<ProcessRun::Outcome> outcome;
    ProcessRun::start(std::move(request), nullptr, [&](ProcessRun::Outcome o) { outcome = std::move(o); });
    EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    return outcome.value_or(ProcessRun::Outcome {});
}

// The "sh" after the script becomes $0, so the extra arguments arrive as $1, $2 and so on:
// shell("echo $1", {"x"}) runs /bin/sh -c "echo $1" sh x and prints x.
ProcessRun::Request shell(std::string script, std::vector<std::string> arguments = {})
{
    ProcessRun::Request request;
    request.program = "/bin/sh";
    request.arguments = { "-c", std::move(script), "sh" };
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    return request;
}

} // namespace

TEST(ProcessRun, EveryArgumentArrivesAsItStandsWithoutAShell)
{
    const std::vector<std::string> arguments = { "two words", "\"double\" 'single'", "$HOME;`id`|*", "",
                                                 "-n" };
    // Each argument is printed between angle brackets on its own line, so quotes, $HOME,
    // backticks, a glob, an empty string and "-n" must all come through as literal arguments, none
    // expanded, dropped or taken as an option.
    const auto outcome = run(shell("for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done", arguments));
    ASSERT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, "<two words>\n<\"double\" 'single'>\n<$HOME;`id`|*>\n<>\n<-n>\n");
}

TEST(ProcessRun, BothPipesAreDrainedWhileItRuns)
{
    // Each stream far beyond a pipe's buffer, written at the same time.
    const auto outcome = run(shell("yes out | head -c 1048576 & yes err | head -c 1048576 >&2; wait"));
    ASSERT_EQ(outcome.ending, Ending::exited);
    EXPECT_EQ(outcome.output.size(), 1048576u);
    EXPECT_EQ(outcome.error.size(), 1048576u);
    EXPECT_EQ(outcome.output.substr(0, 8), "out\nout\n");
    EXPECT_EQ(outcome.error.substr(0, 8), "err\nerr\n");
}

TEST(ProcessRun, ExitStatusSignalAndStartFailure)
{
    // A non-zero exit still keeps both streams as written, and succeeded() is false.
    auto failing = run(shell("echo partial; echo why >&2; exit 3"));
    EXPECT_EQ(failing.ending, Ending::exited);
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_FALSE(failing.succeeded());
    EXPECT_EQ(failing.output, "partial\n");
    EXPECT_EQ(failing.error, "why\n");

    // $$ is the shell itself, so the run ends by SIGTERM, and output written before the signal is
    // kept.
    const auto killed = run(shell("echo before; kill -TERM $$"));
    EXPECT_EQ(killed.ending, Ending::signalled);
    EXPECT_EQ(killed.signal, SIGTERM);
    EXPECT_EQ(killed.output, "before\n");

    // A program that does not exist never starts; the run reports failedToStart with a non-empty
    // startError rather than an exit code.
    ProcessRun::Request missing;
    missing.program = "/nonexistent/program";
    const auto notStarted = run(missing);
    EXPECT_EQ(notStarted.ending, Ending::failedToStart);
    EXPECT_FALSE(notStarted.startError.empty());

    auto inMissingFolder = shell("true");
    inMissingFolder.workingDirectory = "/nonexistent/folder";
    EXPECT_EQ(run(inMissingFolder).ending, Ending::failedToStart);
}

TEST(ProcessRun, WorkingFolderEnvironmentAdditionsAndNullInput)
{
    QTemporaryDir dir;
    // The request's environment is laid over the inherited one: INHERITED passes through, REPLACED
    // is overridden, ADDED keeps its space. `cat` returns at once only because standard input
    // gives it nothing.
    const test::ScopedVariable inherited("QUILLPANE_INHERITED", "kept");
    const test::ScopedVariable replaced("QUILLPANE_REPLACED", "old");
    auto request =
        shell("pwd; echo \"$QUILLPANE_INHERITED $QUILLPANE_REPLACED $QUILLPANE_ADDED\"; cat; echo end");
    request.workingDirectory = dir.path().toStdString();
    request.environment = { { "QUILLPANE_REPLACED", "new" }, { "QUILLPANE_ADDED", "a b" } };
    const auto outcome = run(request);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.output, dir.path().toStdString() + "\nkept new a b\nend\n");
}

TEST(ProcessRun, OutputBeyondTheLimitStopsTheProgram)
{
    // `yes` never stops on its own; once more than 64 KiB have arrived the run ends as
    // outputLimitExceeded, and the output is discarded rather than cut off at the limit.
    auto request = shell("yes");
    request.maxOutputBytes = 64 * 1024;
    const auto outcome = run(request);
    EXPECT_EQ(outcome.ending, Ending::outputLimitExceeded);
    EXPECT_TRUE(outcome.output.empty());
}

namespace {

bool alive(pid_t pid)
{
    return test::processAlive(pid);
}

// The pids a script wrote, one a line, once it wrote `count` of them.
std::vector<pid_t> pidsIn(const QString &path, std::size_t count)
{
    // The file is read again in full on every poll, so the list is cleared first to keep lines
    // from being counted twice; callers check the count, since waitUntil may give up.
    std::vector<pid_t> pids;
    test::waitUntil([&] {
        QFile file(path);
        pids.clear();
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    pids.push_back(static_cast<pid_t>(line.toInt()));
        }
        return pids.size() >= count;
    });
    return pids;
}

// Qt's warnings while it lives.
struct QtWarnings
{
    // Static so that the lambda, which captures nothing and so converts to the QtMessageHandler
    // function pointer, can append to it; every message is collected, whatever its type.
    static inline QStringList seen;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        seen << text;
    });
    ~QtWarnings()
    {
        qInstallMessageHandler(previous);
        seen.clear();
    }
};

} // namespace

// At quit every program still running is asked to stop, given a moment, then killed with
// whatever it started; Qt never has to kill one itself with a warning.
TEST(ProcessRun, StopAllEndsEveryProgramAndWhatItStarted)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        std::string script;
    };
    // The first shell ends on SIGTERM; the second ignores TERM and stays in `sleep 30` after its
    // child is gone, so only SIGKILL ends it.
    const Case cases[] = {
        { "stops when asked", "echo $$ > \"$1\"; sleep 30 & echo $! >> \"$1\"; wait" },
        { "ignores the request", "trap '' TERM; echo $$ > \"$1\"; sleep 30 & echo $! >> \"$1\"; wait; sleep 30" },
    };
    QtWarnings warnings;
    std::vector<std::vector<pid_t>> pids;
    std::vector<std::optional<ProcessRun::Outcome>> outcomes(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString file = dir.filePath(QString::number(i));
        ProcessRun::start(shell(cases[i].script, { file.toStdString() }), nullptr,
                          [&outcomes, i](ProcessRun::Outcome o) { outcomes[i] = std::move(o); });
        // Both pids must be on file before stopAll, so the shell and its background sleep are both
        // running when it is called.
        pids.push_back(pidsIn(file, 2));
        ASSERT_EQ(pids.back().size(), 2u) << cases[i].name;
    }
    // 300 ms is the grace between the request to stop and the kill.
    ProcessRun::stopAll(std::chrono::milliseconds(300));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(test::waitUntil([&] { return outcomes[i].has_value(); }));
        for (pid_t pid : pids[i])
            EXPECT_TRUE(test::waitUntil([&] { return !alive(pid); })) << pid;
    }
    // The first script ended on the polite signal; the second outlasted the grace and was killed.
    EXPECT_EQ(outcomes[0]->ending, Ending::signalled);
    EXPECT_EQ(outcomes[0]->signal, SIGTERM);
    EXPECT_EQ(outcomes[1]->ending, Ending::signalled);
    EXPECT_EQ(outcomes[1]->signal, SIGKILL);
    EXPECT_TRUE(QtWarnings::seen.isEmpty()) << QtWarnings::seen.join('\n').toStdString();
}

// A run that goes with the application while its program runs takes the program with it, quietly.
TEST(ProcessRun, GoingWhileItRunsKillsTheProgramWithoutAWarning)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("pids");
    QtWarnings warnings;
    ProcessRun::start(shell("echo $$ > \"$1\"; exec sleep 30", { file.toStdString() }), nullptr,
                      [](ProcessRun::Outcome) { });
    const std::vector<pid_t> pids = pidsIn(file, 1);
    ASSERT_EQ(pids.size(), 1u);
    // Deferred deletes left by earlier tests are carried out first, so the only direct ProcessRun
    // child of the application object is the run this test just started without a parent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // runs of other tests that ended
    const auto runs = QCoreApplication::instance()->findChildren<ProcessRun *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(runs.size(), 1);
    // `exec` made the shell become the sleep, so its pid is the program itself; it is checked
    // right after the delete, without waiting, so the delete must end it before returning.
    delete runs.front();
    EXPECT_FALSE(alive(pids.front()));
    EXPECT_TRUE(QtWarnings::seen.isEmpty()) << QtWarnings::seen.join('\n').toStdString();
}
