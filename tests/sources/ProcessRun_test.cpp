#include "sources/ProcessRun.h"

#include "support/EventLoop.h"
#include "support/SharedStateCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace quillpane;
using Ending = ProcessRun::Outcome::Ending;

namespace {

ProcessRun::Outcome run(ProcessRun::Request request)
{
    std::optional<ProcessRun::Outcome> outcome;
    ProcessRun::start(std::move(request), nullptr, [&](ProcessRun::Outcome o) { outcome = std::move(o); });
    EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    return outcome.value_or(ProcessRun::Outcome {});
}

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
    auto failing = run(shell("echo partial; echo why >&2; exit 3"));
    EXPECT_EQ(failing.ending, Ending::exited);
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_FALSE(failing.succeeded());
    EXPECT_EQ(failing.output, "partial\n");
    EXPECT_EQ(failing.error, "why\n");

    const auto killed = run(shell("echo before; kill -TERM $$"));
    EXPECT_EQ(killed.ending, Ending::signalled);
    EXPECT_EQ(killed.signal, SIGTERM);
    EXPECT_EQ(killed.output, "before\n");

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
    auto request = shell("yes");
    request.maxOutputBytes = 64 * 1024;
    const auto outcome = run(request);
    EXPECT_EQ(outcome.ending, Ending::outputLimitExceeded);
    EXPECT_TRUE(outcome.output.empty());
}
