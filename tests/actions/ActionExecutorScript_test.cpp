/*
 * Runs script actions through the shared executor fixture and checks what comes back. Each test
 * writes a small /bin/sh script into a per-test temporary folder, builds a "script" action that
 * points at it, and compares the fixture's ActionOutcome. The tables cover how exit codes, stderr
 * text and signals become failure messages, and that a run writing a lot to both pipes still
 * finishes. They also check how templated arguments reach the script as separate literal words,
 * which working directory and PATH it gets, and which script paths are refused before anything
 * runs. The last test checks that ScriptCommand::resolve reports exactly the command that execute
 * later runs.
 */
#include "actions/ExecutorFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

using namespace quillpane;
using namespace quillpane::test;

namespace {

// Each test gets its own QTemporaryDir. Scripts and everything they write live there and are
// removed with the fixture.
class ActionScriptTest : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        // Asserting here stops the test at once if the folder could not be made, so later filePath
        // calls never build paths inside a folder that does not exist.
        ASSERT_TRUE(dir.isValid());
    }

    // An executable shell script in the temporary folder.
    std::string script(const QString &name, const QByteArray &body)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The shebang is added here, so each body holds only the shell commands.
        file.write("#!/bin/sh\n" + body);
        file.close();
        // Owner read, write and execute. The execute bit is what the notExecutable refusal case
        // deliberately lacks.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path.toStdString();
    }

    // Builds the action every test runs. An empty args vector leaves exec.args unset rather than
    // setting an empty list.
    static CardAction scriptAction(std::optional<std::string> path, std::vector<std::string> args = {})
    {
        CardAction action;
        action.id = "s";
        action.label = "Run";
        action.exec.type = "script";
        action.exec.path = std::move(path);
        if (!args.empty())
            action.exec.args = std::move(args);
        // A successful run reports "Ran", as the exit-0 cases expect. The false second field keeps
        // the run from asking for a card refresh.
        action.result = ActionResult { "Ran", false, std::nullopt };
        return action;
    }

    ActionContext context(std::map<std::string, std::string> inputs = {})
    {
        // The context has no item. The pull card's name makes ${card.name} resolve to "Build" in
        // the argument tests below.
        return ActionContext::make(pullCard(""), std::nullopt, std::move(inputs));
    }

    QTemporaryDir dir;
};

TEST_F(ActionScriptTest, OutcomesTable)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        ActionOutcome expected;
    };
    // Stdout is ignored and stderr is kept verbatim, trailing newline included. For example, "exit
    // 3" after printing "it broke" gives "Exit code 3: it broke\n". Stderr bytes that are not
    // UTF-8 become "Unknown error". A script killed by SIGTERM reports that signal's number
    // followed by its stderr.
    const std::vector<Case> cases = {
        { "exit0WithOutput", "echo hello\nexit 0\n", ActionOutcome::success("Ran") },
        { "exit3OneLine", "echo 'it broke' >&2\nexit 3\n", ActionOutcome::failure("Exit code 3: it broke\n") },
        { "exit1Silent", "exit 1\n", ActionOutcome::failure("Exit code 1: ") },
        { "notUTF8", "printf '\\377\\376' >&2\nexit 2\n", ActionOutcome::failure("Exit code 2: Unknown error") },
        { "signal", "echo dying >&2\nkill -TERM $$\n",
          ActionOutcome::failure("Terminated by signal " + std::to_string(SIGTERM) + ": dying\n") },
        // More than either pipe holds, on both: the run must not stall.
        { "oneMiBOnBothPipes",
          "head -c 1048576 /dev/zero | tr '\\0' o\nhead -c 1048576 /dev/zero | tr '\\0' e >&2\nexit 0\n",
          ActionOutcome::success("Ran") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file, named after the case, so no script is rewritten while
        // another case's process may still hold it.
        EXPECT_EQ(run(scriptAction(script(c.name, c.body)), context()), c.expected);
    }
}

TEST_F(ActionScriptTest, ArgumentsPathAndEnvironment)
{
    // The script first moves into its own folder, so its three output files land in the temporary
    // dir. It then records its arguments joined by '|', its working directory and its PATH.
    const std::string path = script("args.sh", "cd \"$(dirname \"$0\")\"\n"
                                               "printf '%s|' \"$@\" > out.txt\n"
                                               "printf '%s' \"$PWD\" > pwd.txt\n"
                                               "printf '%s' \"$PATH\" > path.txt\n");
    // The arguments mix an input whose value is shell syntax, a literal with a space, a literal
    // command substitution and a card variable.
    const ActionOutcome outcome =
        run(scriptAction(path, { "${input.a}", "two words", "$(touch pwned)", "${card.name}" }),
            context({ { "a", "; rm -rf x" } }));
    ASSERT_EQ(outcome, ActionOutcome::success("Ran"));
    auto read = [this](const char *name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // Each argument arrives as exactly one word and is never re-read by a shell. "; rm -rf x"
    // stays literal, "two words" is not split, and ${card.name} becomes Build.
    EXPECT_EQ(read("out.txt"), "; rm -rf x|two words|$(touch pwned)|Build|");
    // PATH is a fixed list, whatever environment the test process itself has.
    EXPECT_EQ(read("path.txt"), "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin");
    // The file's absence shows that the "$(touch …)" argument was passed as text and never
    // evaluated.
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST_F(ActionScriptTest, WorkingDirectoryIsTheScriptsFolder)
{
    // pwd -P resolves symlinks. Comparing against canonicalPath keeps the check valid when the
    // temporary root sits behind a symlink.
    const std::string path = script("pwd.sh", "pwd -P > where.txt\n");
    ASSERT_FALSE(run(scriptAction(path), context()).failed);
    QFile file(dir.filePath("where.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), QDir(dir.path()).canonicalPath());
}

TEST_F(ActionScriptTest, RefusalsTable)
{
    // A real executable exists in the folder, so each path refusal below happens even though a
    // runnable target is nearby.
    const std::string good = script("ok.sh", "touch ran\n");
    const std::string folder = dir.path().toStdString();
    struct Case
    {
        const char *name;
        std::optional<std::string> path;
        std::map<std::string, std::string> inputs;
        std::string message;
    };
    // Values taken from inputs may not contain '/', nor be "." or "..". The slashInValue case is
    // refused even though "../<folder>/ok.sh" would lead back to ok.sh. A missing path and an
    // empty path give different messages.
    const std::vector<Case> cases = {
        { "noPath", std::nullopt, {}, "No script path specified" },
        { "missing", folder + "/nope.sh", {}, "Script not found: " + folder + "/nope.sh" },
        { "emptyPath", "", {}, "Script not found: " },
        { "slashInValue", folder + "/${input.f}", { { "f", "../" + dir.path().section('/', -1).toStdString() + "/ok.sh" } },
          "Invalid script path: " + folder + "/../" + dir.path().section('/', -1).toStdString() + "/ok.sh" },
        { "dotDot", folder + "/${input.f}/ok.sh", { { "f", ".." } }, "Invalid script path: " + folder + "/../ok.sh" },
        { "dot", folder + "/${input.f}/ok.sh", { { "f", "." } }, "Invalid script path: " + folder + "/./ok.sh" },
        { "notExecutable", "", {}, "Failed to run script: " },
    };
    // Each case is taken by value, so the notExecutable case can overwrite its path.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // plain.sh gets a valid shebang but default permissions without the execute bit, so
        // starting it fails.
        if (std::string(c.name) == "notExecutable") {
            QFile plain(dir.filePath("plain.sh"));
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.write("#!/bin/sh\ntouch ran\n");
            plain.close();
            c.path = plain.fileName().toStdString();
        }
        const ActionOutcome outcome = run(scriptAction(c.path), context(c.inputs));
        EXPECT_TRUE(outcome.failed);
        ASSERT_TRUE(outcome.message);
        // Only the prefix is compared, because refusals may add detail after it, such as the
        // system's error text for a failed start.
        EXPECT_EQ(outcome.message->substr(0, c.message.size()), c.message);
        // ok.sh creates "ran", so its absence after every case shows that no refused path ran
        // anything.
        EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
    }

    // A plain file name from the data is fine.
    ASSERT_FALSE(run(scriptAction(folder + "/${input.f}"), context({ { "f", "ok.sh" } })).failed);
    // The file name alone, with no separators, is accepted and ok.sh actually runs.
    EXPECT_TRUE(QFile::exists(dir.filePath("ran")));
}

TEST_F(ActionScriptTest, TheConfirmedCommandIsTheOneRun)
{
    const std::string path = script("echo.sh", "printf '%s' \"$1\" > \"$(dirname \"$0\")/arg.txt\"\n");
    // The script name comes from an input and the single argument combines a card variable and an
    // input. They resolve to echo.sh and "Build:42".
    CardAction action = scriptAction(dir.path().toStdString() + "/${input.name}", { "${card.name}:${input.x}" });
    const ActionContext ctx = context({ { "name", "echo.sh" }, { "x", "42" } });
    // resolve gives the program, arguments and working directory up front, without running
    // anything.
    const ScriptCommand::Resolution shown = ScriptCommand::resolve(action.exec, ctx);
    ASSERT_TRUE(shown.command);
    EXPECT_EQ(shown.command->program, path);
    EXPECT_EQ(shown.command->arguments, std::vector<std::string> { "Build:42" });
    // The working directory is the script's folder, matching the earlier working-directory test.
    EXPECT_EQ(shown.command->workingDirectory, dir.path().toStdString());
    ASSERT_FALSE(run(action, ctx).failed);
    QFile file(dir.filePath("arg.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script wrote its $1 to arg.txt. Equality with the resolved argument shows the run used
    // the same substitution that resolve reported.
    EXPECT_EQ(file.readAll().toStdString(), shown.command->arguments.front());
}

} // namespace
