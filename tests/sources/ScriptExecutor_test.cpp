/*
 * Exercises ScriptExecutor by writing small scripts into a per-test temporary directory, running
 * them through execute() inside a local QEventLoop and comparing the ScriptResult handed to the
 * callback. The fixture's write() creates each file with an exact mode, and run() blocks until the
 * callback quits the loop or a 20 s guard fires. After a result arrives, waitUntil(), readPid()
 * and alive() let a test follow the processes a script left behind. The static helpers
 * resolveInterpreter, parseInterval and intervalFromFileName are checked directly against tables
 * of inputs.
 */
#include "sources/ScriptExecutor.h"
#include "support/SharedStateCheck.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillpane;

namespace {

class ScriptExecutorTest : public ::testing::Test
{
protected:
    // Sets the mode with chmod after writing, so the permission is exactly mode whatever the umask
    // is. Callers pass 0644 to get a file without the execute bit. Returns the full path.
    std::string write(const std::string &name, const std::string &content, mode_t mode = 0755)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before chmod runs and before any script reads it.
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

    // The loop serves as the executor's context object and is also what the callback quits, so
    // control returns here as soon as the result is stored.
    static ScriptResult run(const std::string &path, std::optional<double> timeout = 10,
                            const ScriptExecutor &executor = ScriptExecutor())
    {
        std::optional<ScriptResult> result;
        QEventLoop loop;
        executor.execute(path, timeout, &loop, [&](ScriptResult r) {
            result = std::move(r);
            loop.quit();
        });
        // This guard ends a hung run after 20 s. The EXPECT below then fails, and a placeholder
        // error is returned so the caller's comparison fails instead of dereferencing an empty
        // optional.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(result.has_value()) << "no result for " << path;
        return result.value_or(ScriptResult::error("<no result>"));
    }

    // Spins the event loop until pred holds or about 5 s have passed.
    template<typename Pred> static bool waitUntil(Pred pred)
    {
        for (int i = 0; i < 100 && !pred(); ++i) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The predicate is checked once more here, so a change that happens during the last 50 ms
        // round still counts.
        return pred();
    }

    // Reads a pid that a script wrote into the temporary directory. Returns nullopt if the file is
    // absent, is not a number, or holds zero or less.
    std::optional<pid_t> readPid(const std::string &name)
    {
        std::ifstream in(dir.path().toStdString() + "/" + name);
        long pid = 0;
        if (in >> pid && pid > 0)
            return static_cast<pid_t>(pid);
        return std::nullopt;
    }

    // A zombie waiting for a reaper counts as gone.
    static bool alive(pid_t pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // With no stat file the process no longer exists.
        if (!std::getline(stat, line))
            return false;
        // The command name in /proc/<pid>/stat is wrapped in parentheses and may itself contain
        // ')' or blanks. The state letter is therefore taken two characters after the last ')'.
        // For example, "123 (sh) S 1 ..." yields 'S'.
        const auto paren = line.rfind(')');
        return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
    }

    // A fresh directory for each test, removed together with the fixture.
    QTemporaryDir dir;
};

bool executable(const char *path)
{
    return ::access(path, X_OK) == 0;
}

} // namespace

TEST_F(ScriptExecutorTest, MissingOrNonExecutableScriptsFailBeforeStarting)
{
    bool called = false;
    // The callback must not run inside execute(), even when the failure is known at once.
    ScriptExecutor().execute("/no/such/script.sh", std::nullopt, nullptr, [&](ScriptResult) { called = true; });
    EXPECT_FALSE(called) << "the result must arrive on a later turn of the loop";

    // The path is quoted verbatim in the message, even when it is empty.
    EXPECT_EQ(run("/no/such/script.sh"), ScriptResult::error("Script not found: /no/such/script.sh"));
    EXPECT_EQ(run(""), ScriptResult::error("Script not found: "));

    const auto plain = write("noext", "print('hi')\n", 0644);
    // There is no extension to pick an interpreter and no execute bit, so this file is rejected
    // before any process starts.
    EXPECT_EQ(run(plain), ScriptResult::error("Script is not executable: " + plain));
}

TEST_F(ScriptExecutorTest, ExtensionPicksTheInterpreterWithoutExecutePermission)
{
    struct Case
    {
        const char *interpreter;
        const char *name;
        const char *source;
    };
    // "b.PYTHON" shows that extensions are matched regardless of case.
    const Case cases[] = {
        { "/usr/bin/python3", "a.py", "import sys\nprint('py', sys.version_info[0])\n" },
        { "/usr/bin/python3", "b.PYTHON", "print('python')\n" },
        { "/usr/bin/perl", "c.pl", "print \"perl\\n\";\n" },
        { "/usr/bin/node", "d.js", "console.log('node')\n" },
    };
    const char *expected[] = { "py 3\n", "python\n", "perl\n", "node\n" };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case is skipped on its own, so a machine without one interpreter still tests the
        // others.
        if (!executable(cases[i].interpreter)) {
            std::cout << "[ SKIPPED  ] " << cases[i].interpreter << " is not installed\n";
            continue;
        }
        const auto path = write(cases[i].name, cases[i].source, 0644);
        EXPECT_EQ(run(path), ScriptResult::success(expected[i])) << cases[i].name;
    }
}

TEST_F(ScriptExecutorTest, EnvShebangRunsThroughEnvAndNeedsTheExecuteBit)
{
    const std::string source = "#!/usr/bin/env sh\necho via-env\n";
    EXPECT_EQ(run(write("viaenv", source, 0755)), ScriptResult::success("via-env\n"));

    // env then finds a file it may not execute: env's own failure status.
    const auto result = run(write("viaenv-noexec", source, 0644));
    ASSERT_TRUE(result.isError());
    // Only the prefix is checked, because the text after it comes from env's standard error.
    EXPECT_TRUE(result.message.starts_with("Exit code 126: ")) << result.message;
}

TEST_F(ScriptExecutorTest, ExitStatusAndStandardErrorMakeTheMessage)
{
    // A failing exit status gives "Exit code N: " followed by standard error. The second case
    // shows that standard output is dropped on failure.
    EXPECT_EQ(run(write("fail.sh", "#!/bin/sh\necho 'went wrong' >&2\nexit 2\n")),
              ScriptResult::error("Exit code 2: went wrong\n"));
    EXPECT_EQ(run(write("quiet.sh", "#!/bin/sh\necho out\nexit 1\n")), ScriptResult::error("Exit code 1: "));
    // Standard error made of raw non-text bytes is replaced by "Unknown error".
    EXPECT_EQ(run(write("binary.sh", "#!/bin/sh\nprintf '\\377\\376' >&2\nexit 3\n")),
              ScriptResult::error("Exit code 3: Unknown error"));
    // A script killed by a signal reports the signal number and no exit code.
    EXPECT_EQ(run(write("signal.sh", "#!/bin/sh\nkill -9 $$\n")),
              ScriptResult::error("Terminated by signal 9"));
}

TEST_F(ScriptExecutorTest, LargeOutputOnBothPipesIsNotStalled)
{
    // A megabyte on standard error first: if that pipe were not drained the script would stall.
    const auto result = run(write("big.sh",
                                  "#!/bin/sh\nhead -c 1048576 /dev/zero >&2\n"
                                  "head -c 1048576 /dev/zero | tr '\\0' x\n"));
    ASSERT_TRUE(result.isSuccess()) << result.message;
    // The output is exactly 1 MiB of 'x'. Nothing from standard error leaks into it, and nothing
    // is cut off.
    EXPECT_EQ(result.output, std::string(1048576, 'x'));
}

TEST_F(ScriptExecutorTest, OutputPastTheCapStopsTheScript)
{
    // exec makes cat the script's own process, so that process is the one producing endless
    // output. The message names the 16 MiB cap.
    const auto result = run(write("flood.sh", "#!/bin/sh\nexec cat /dev/zero\n"));
    ASSERT_TRUE(result.isError());
    EXPECT_NE(result.message.find("16 MiB"), std::string::npos) << result.message;
}

TEST_F(ScriptExecutorTest, EnvironmentPathWorkingDirectoryAndStandardInput)
{
    // The script prints its standard input, PATH, the location variable with a fallback of
    // "unset", and its physical working directory.
    const auto script = write("env.sh",
                              "#!/bin/sh\n"
                              "cat\n" // standard input is empty, never an open pipe
                              "echo \"$PATH\"\n"
                              "echo \"${QUILLPANE_WEATHER_LOCATION-unset}\"\n"
                              "pwd -P\n");
    // pwd -P resolves symlinks, so the expected directory is canonicalised too. The script runs in
    // its own folder.
    const std::string folder = QDir(dir.path()).canonicalPath().toStdString();
    // PATH is replaced by ScriptExecutor::searchPath rather than inherited.
    const std::string path = std::string(ScriptExecutor::searchPath);

    const test::ScopedVariable weather("QUILLPANE_WEATHER_LOCATION", std::nullopt);
    // With the default executor the variable is absent from the script's environment.
    EXPECT_EQ(run(script), ScriptResult::success(path + "\nunset\n" + folder + "\n"));

    // An empty setting leaves an inherited value alone; a set one replaces it.
    ::setenv("QUILLPANE_WEATHER_LOCATION", "Inherited", 1);
    // The executor's constructor takes a callable that supplies the location setting at run time.
    const ScriptExecutor emptySetting([] { return std::string(); });
    EXPECT_EQ(run(script, 10, emptySetting), ScriptResult::success(path + "\nInherited\n" + folder + "\n"));
    const ScriptExecutor setOne([] { return std::string("Zürich, CH"); });
    EXPECT_EQ(run(script, 10, setOne), ScriptResult::success(path + "\nZürich, CH\n" + folder + "\n"));
}

TEST_F(ScriptExecutorTest, TimeoutTerminatesTheWholeProcessGroup)
{
    // The script leaves a child behind that would outlive a kill of the script alone.
    const auto script = write("slow.sh", "#!/bin/sh\nsleep 40 &\necho $! > child.pid\nwait\n");
    // A 0.5 s time-out turns the run into ScriptResult::timeout().
    EXPECT_EQ(run(script, 0.5), ScriptResult::timeout());
    const auto child = readPid("child.pid");
    ASSERT_TRUE(child);
    // The background sleep must die too, which shows the kill reached the whole group.
    EXPECT_TRUE(waitUntil([&] { return !alive(*child); })) << "background child survived the time-out";
}

TEST_F(ScriptExecutorTest, ScriptIgnoringSigtermIsKilledAfterTheGracePeriod)
{
    const auto script = write("stubborn.sh",
                              "#!/bin/sh\ntrap '' TERM\necho $$ > self.pid\n"
                              "while true; do sleep 0.1; done\n");
    // On a busy machine the shell may not have started within a short time-out; the time-out is
    // doubled until it has, so the case is tested at all.
    std::optional<pid_t> self;
    bool aliveAtResult = false;
    // The time-outs tried are 0.5, 1, 2, 4, 8, 16 and 32 s, at most seven runs, stopping as soon
    // as a pid was written.
    for (double timeout = 0.5; !self && timeout <= 32; timeout *= 2) {
        // Removing the pid file keeps a previous attempt's pid from being read.
        QFile::remove(dir.filePath("self.pid"));
        std::optional<ScriptResult> result;
        QEventLoop loop;
        ScriptExecutor().execute(script, timeout, &loop, [&](ScriptResult r) {
            result = std::move(r);
            // Seen from the result itself: it came before the script was made to die.
            self = readPid("self.pid");
            aliveAtResult = self && alive(*self);
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // Every attempt must end as a time-out, even one where the shell never started.
        ASSERT_EQ(result, ScriptResult::timeout());
    }
    ASSERT_TRUE(self) << "the script never started within its time-out";
    EXPECT_TRUE(aliveAtResult) << "the time-out result must not wait for the script to die";
    // The SIGTERM was ignored, so the process can only vanish through the later forced kill.
    EXPECT_TRUE(waitUntil([&] { return !alive(*self); })) << "script ignoring SIGTERM was never killed";
}

TEST_F(ScriptExecutorTest, UnstartableProgramAndDestroyedContext)
{
    // Executable, but its "#!" names no interpreter that exists: exec itself fails.
    const auto broken = write("broken", "#!/no/such/interpreter\n", 0755);
    const auto result = run(broken);
    ASSERT_TRUE(result.isError());
    // The script exists and is executable, so this failure comes from starting the process, not
    // from the checks run beforehand.
    EXPECT_TRUE(result.message.starts_with("Failed to run script: ")) << result.message;

    bool called = false;
    // The context is deleted right after execute(). The script still runs to the end and creates
    // "done", but the callback must not fire.
    auto *context = new QObject;
    ScriptExecutor().execute(write("ok.sh", "#!/bin/sh\necho ok\ntouch done\n"), std::nullopt, context,
                             [&](ScriptResult) { called = true; });
    delete context;
    const QString done = dir.filePath("done");
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(done); }));
    // Give a stray delivery time to arrive.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(called);
}

TEST_F(ScriptExecutorTest, ResolveInterpreterReadsTheShebangThenTheExtension)
{
    struct Case
    {
        const char *name;
        const char *content;
        std::optional<std::string> interpreter;
    };
    // These cases show how the interpreter is chosen. Blanks, tabs and CR around the shebang path
    // are trimmed. For an env shebang, env itself is returned. A shebang that carries arguments
    // defers to the extension, and .sh maps to nothing. A first byte other than '#' means there is
    // no shebang. A leading dot is not an extension. An empty shebang with an unknown extension
    // gives nullopt.
    const Case cases[] = {
        { "a", "#!/bin/sh\necho\n", "/bin/sh" },
        { "b", "#!  /bin/sh \t\r\necho\n", "/bin/sh" },
        { "c", "#!/usr/bin/env python3\n", "/usr/bin/env" },
        { "d.pl", "#!/bin/sh -e\n", "/usr/bin/perl" }, // arguments name no file: the extension decides
        { "e.sh", "#!/bin/sh -e\n", std::nullopt },
        { "f.RB", "puts 1\n", "/usr/bin/ruby" },
        { "g.py", "\xff#!/bin/sh\n", "/usr/bin/python3" },
        { ".js", "", std::nullopt }, // a hidden file, not an extension
        { "h.txt", "#!\n", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScriptExecutor::resolveInterpreter(write(c.name, c.content, 0644)), c.interpreter)
            << c.name;
    // A file that does not exist still resolves by its extension, without being read.
    EXPECT_EQ(ScriptExecutor::resolveInterpreter("/no/such/file.js"), "/usr/bin/node");
}

TEST(ScriptIntervals, ParseIntervalAndFileNames)
{
    // The accepted form is a number, which may be fractional, zero or negative, followed directly
    // by a lower-case s, m, h or d. A missing number or unit, an upper-case unit, an inner blank,
    // "inf" and unknown units are rejected.
    const std::pair<const char *, std::optional<double>> intervals[] = {
        { "30s", 30 },           { "5m", 300 },
        { "2h", 7200 },          { "1d", 86400 },
        { "1.5m", 90 },          { "0m", 0 },
        { "-5s", -5 },           { "s", std::nullopt },
        { "", std::nullopt },    { "5", std::nullopt },
        { "5M", std::nullopt },  { "xs", std::nullopt },
        { "5 m", std::nullopt }, { "infs", std::nullopt },
        { "5w", std::nullopt },
    };
    for (const auto &[text, seconds] : intervals)
        EXPECT_EQ(ScriptExecutor::parseInterval(text), seconds) << '"' << text << '"';

    // The interval is the part just before the final extension: "a.b.10s.py" gives 10 s. A name
    // without both that part and an extension, such as "5m", yields nothing.
    const std::pair<const char *, std::optional<double>> names[] = {
        { "cpu.5m.sh", 300 },        { "a.b.10s.py", 10 },
        { "cpu.sh", std::nullopt },  { "cpu.hello.sh", std::nullopt },
        { "cpu..sh", std::nullopt }, { "5m", std::nullopt },
    };
    for (const auto &[name, seconds] : names)
        EXPECT_EQ(ScriptExecutor::intervalFromFileName(name), seconds) << name;
}
