/*
 * Drives AgentHistoryWatcher against real files in a LogTree, using a FakeClock, a
 * ClaudeCodeTracker parser and the "UTC" zone. Watched connects the watcher's checkpoint callback
 * and onMetricsUpdated to vectors that the tests inspect after waiting with test::waitUntil or
 * test::settle. The tests cover how start fails and with which code, the first figures for an
 * empty file, and updates from appended lines. They also cover which reads happen after the file
 * is renamed over, and show that stop both drops late results and waits for a parse already
 * running on the thread pool.
 */
#include "agents/AIAgentTracker.h"
#include "agents/AgentHistoryWatcher.h"
#include "agents/AgentWatchError.h"
#include "fakes/FakeClock.h"
#include "sources/FileBookmark.h"
#include "support/EventLoop.h"

#include "LogTree.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace quillpane;
using namespace std::chrono;

namespace {

// 2025-03-12 12:00:00 UTC.
const system_clock::time_point kNow = sys_seconds(seconds(1741780800));

// Builds one newline-terminated record secondsBeforeNow whole seconds before kNow; for example,
// line("s1", 600) is stamped kNow's milliseconds minus 600000.
std::string line(const std::string &session, int secondsBeforeNow, const std::string &project = {})
{
    const auto ms = duration_cast<milliseconds>(kNow.time_since_epoch()).count() - secondsBeforeNow * 1000LL;
    std::string out = R"({"display":"x","timestamp":)" + std::to_string(ms) + R"(,"sessionId":")" + session + R"(")";
    if (!project.empty())
        out += R"(,"project":")" + project + R"(")";
    return out + "}\n";
}

// A watcher of one Claude Code history file, recording what reaches the main thread.
struct Watched
{
    // When a bookmark is given, the watcher reads history.jsonl inside the bookmarked folder, so
    // these tests pass "/unused" as the path.
    explicit Watched(const std::string &path, std::optional<std::vector<std::uint8_t>> bookmark = std::nullopt)
    {
        static const ClaudeCodeTracker tracker;
        static const FakeClock clock(kNow);
        AgentHistoryWatcher::Environment environment { clock, "UTC",
                                                       [this](const std::string &name, const std::string &project) {
                                                           checkpoints.emplace_back(name, project);
                                                       } };
        watcher = std::make_unique<AgentHistoryWatcher>(
            "claude-code", path, std::move(bookmark), [](std::string_view l) { return tracker.parseLine(l); },
            std::move(environment));
        watcher->onMetricsUpdated = [this](const AgentMetrics &metrics) {
            // Once any update arrives on a thread other than the application's main thread, the
            // flag stays false for good.
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            updates.push_back(metrics);
        };
    }
    // Reports whether at least count updates arrived before test::waitUntil gave up.
    bool waitForUpdates(std::size_t count)
    {
        return test::waitUntil([&] { return updates.size() >= count; });
    }

    std::unique_ptr<AgentHistoryWatcher> watcher;
    // The metrics of each update, in the order they arrived.
    std::vector<AgentMetrics> updates;
    std::vector<std::pair<std::string, std::string>> checkpoints;
    bool onMainThread = true;
};

} // namespace

TEST(AgentHistoryWatcher, StartFailsWithTheCodeOfWhatIsMissing)
{
    LogTree tree;
    tree.write("empty/history.jsonl", "");
    const auto bookmarkOf = [](const std::string &folder) { return FileBookmark::create(folder); };
    // The folder is created by writing a file in it, bookmarked while it exists and then deleted,
    // so the bookmark points to a folder that is gone.
    const auto missingFolder = [&] {
        tree.write("gone/x", "");
        auto bookmark = bookmarkOf(tree.path("gone"));
        std::filesystem::remove_all(tree.path("gone"));
        return bookmark;
    }();
    struct Case
    {
        const char *name;
        std::string path;
        std::optional<std::vector<std::uint8_t>> bookmark;
        int code;
        std::string description;
    };
    // A missing history file gives code 2 with the full path in the message. Through a bookmark,
    // that path is the folder joined with "/history.jsonl". A bookmarked folder that no longer
    // exists gives code 1.
    const std::vector<Case> cases {
        { "no file", tree.path("none/history.jsonl"), std::nullopt, 2,
          "History file not found at " + tree.path("none/history.jsonl") },
        { "folder without history", "/unused", bookmarkOf(tree.root()), 2,
          "History file not found at " + tree.root() + "/history.jsonl" },
        { "granted folder gone", "/unused", missingFolder, 1, "Cannot access directory" },
    };
    for (const Case &c : cases) {
        Watched w(c.path, c.bookmark);
        try {
            w.watcher->start();
            ADD_FAILURE() << c.name << ": started";
        } catch (const AgentWatchError &error) {
            EXPECT_EQ(error.code(), c.code) << c.name;
            EXPECT_EQ(std::string(error.what()), c.description) << c.name;
        }
        // A failed start leaves the watcher not watching.
        EXPECT_FALSE(w.watcher->isWatching()) << c.name;
    }

    Watched garbage("/unused", std::vector<std::uint8_t> { 'x' });
    // Bookmark bytes that cannot be resolved throw BookmarkResolutionError rather than
    // AgentWatchError.
    EXPECT_THROW(garbage.watcher->start(), BookmarkResolutionError);
}

TEST(AgentHistoryWatcher, AnEmptyFileStartsWithEmptyFigures)
{
    LogTree tree;
    tree.write("history.jsonl", "");
    Watched w(tree.path("history.jsonl"));
    w.watcher->start();
    ASSERT_TRUE(w.waitForUpdates(1));
    // An empty file still produces one update, equal to default-constructed AgentMetrics, and
    // leaves the offset at 0.
    EXPECT_EQ(w.updates[0], AgentMetrics {});
    EXPECT_EQ(w.watcher->lastFileOffset(), 0u);
}

TEST(AgentHistoryWatcher, AppendedLinesArriveThroughFileEventsOnTheMainThread)
{
    LogTree tree;
    tree.write("claude/history.jsonl", line("s1", 600, "/w/one") + line("s2", 500, "/w/two"));
    // Through the granted folder, as an agent enabled with a bookmark reads it.
    Watched w("/unused", FileBookmark::create(tree.path("claude")));
    w.watcher->start();
    // The path is resolved from the bookmark as soon as start returns, before any update arrives.
    EXPECT_EQ(w.watcher->currentHistoryPath(), tree.path("claude/history.jsonl"));
    ASSERT_TRUE(w.waitForUpdates(1));
    // Both records are from earlier today in UTC, being 600 and 500 seconds before noon.
    EXPECT_EQ(w.updates.back().todayMessageCount, 2);

    tree.append("claude/history.jsonl", line("s1", 400, "/w/one"));
    ASSERT_TRUE(w.waitForUpdates(2));
    EXPECT_EQ(w.updates.back().todayMessageCount, 3);
    EXPECT_TRUE(w.checkpoints.empty()) << "a known session asks for no checkpoint";

    tree.append("claude/history.jsonl", line("s3", 300, "/w/three"));
    ASSERT_TRUE(w.waitForUpdates(3));
    // s3 adds a third session today and, being the newest, becomes the current one.
    EXPECT_EQ(w.updates.back().todaySessionCount, 3);
    EXPECT_EQ(w.updates.back().currentSessionId, "s3");
    // Only the new session s3 asks for a checkpoint, named after the last component of its project
    // path.
    EXPECT_EQ(w.checkpoints, (std::vector<std::pair<std::string, std::string>> { { "three", "/w/three" } }));
    EXPECT_TRUE(w.onMainThread);
}

TEST(AgentHistoryWatcher, AFileRenamedOverTheOldOneIsReadOnlyByFullReloads)
{
    LogTree tree;
    tree.write("history.jsonl", line("s1", 600));
    Watched w(tree.path("history.jsonl"));
    w.watcher->start();
    ASSERT_TRUE(w.waitForUpdates(1));
    // A second name for the followed file, so it can still be written after the rename.
    std::filesystem::create_hard_link(tree.path("history.jsonl"), tree.path("old.jsonl"));

    // The new history.jsonl has n1 and n2, and the append below adds n3; the line appended to
    // old.jsonl goes to the file that was followed before.
    tree.replace("history.jsonl", line("n1", 300) + line("n2", 200));
    tree.append("history.jsonl", line("n3", 100));
    tree.append("old.jsonl", line("s1", 50));
    // Gives any file events time to arrive, so that, had they been read, they would show up as
    // extra updates before the reload.
    test::settle();

    w.watcher->reloadHistory(w.watcher->currentHistoryPath());
    ASSERT_TRUE(test::waitUntil([&] { return !w.updates.empty() && w.updates.back().todayMessageCount == 3; }));
    test::settle();
    // One update comes from start and one from the reload, and the reload read the new file in
    // full: n1, n2 and n3.
    EXPECT_EQ(w.updates.size(), 2u) << "no event of either file was read";
    EXPECT_EQ(w.updates.back().currentSessionId, "n3");
}

TEST(AgentHistoryWatcher, NothingArrivesAfterStop)
{
    LogTree tree;
    tree.write("history.jsonl", line("s1", 600));
    Watched w(tree.path("history.jsonl"));
    w.watcher->start();
    ASSERT_TRUE(w.waitForUpdates(1));
    // This reload is queued before stop, and the one after stop follows an append that would bring
    // a new session with a project.
    w.watcher->reloadHistory(tree.path("history.jsonl"));
    w.watcher->stop();
    tree.append("history.jsonl", line("s2", 60, "/w/p"));
    w.watcher->reloadHistory(tree.path("history.jsonl"));
    // Work handed to the pool before stop may still run; its result must not arrive.
    QThreadPool::globalInstance()->waitForDone(5000);
    test::settle();
    // Only the update from start arrives: neither reload delivers a result, and no checkpoint is
    // requested for s2.
    EXPECT_EQ(w.updates.size(), 1u);
    EXPECT_TRUE(w.checkpoints.empty());
}

// The task reads the clock and calls the parser, both borrowed from the owner, which may free
// them as soon as stop() returns: stopping waits for a read under way.
TEST(AgentHistoryWatcher, StopWaitsForAReadUnderWay)
{
    LogTree tree;
    tree.write("history.jsonl", line("s1", 600));
    // These flags are shared between the test thread and the pool thread running the parse, so
    // they are atomic.
    std::atomic<bool> parsing { false };
    std::atomic<bool> stopping { false };
    std::atomic<bool> parsed { false };
    static const FakeClock clock(kNow);
    // The read is held until stop() is under way, however late the test gets there, and a
    // little past that: a stop that did not wait would have returned meanwhile.
    AgentHistoryWatcher watcher("claude-code", tree.path("history.jsonl"), std::nullopt,
                                [&](std::string_view) -> std::optional<AgentMessage> {
                                    parsing = true;
                                    // At most about 30 seconds of one-millisecond waits, so the
                                    // parse cannot hang the test if stopping is never set.
                                    for (int i = 0; i < 30000 && !stopping; ++i)
                                        std::this_thread::sleep_for(milliseconds(1));
                                    std::this_thread::sleep_for(milliseconds(20));
                                    parsed = true;
                                    return std::nullopt;
                                },
                                AgentHistoryWatcher::Environment { clock, "UTC", {} });
    watcher.start();
    const bool started = test::waitUntil([&] { return parsing.load(); });
    // Set before the assertion, so a failed wait still lets the parse finish instead of spinning
    // until its time runs out.
    stopping = true;
    ASSERT_TRUE(started);
    watcher.stop();
    EXPECT_TRUE(parsed) << "stop returned while the task was still reading";
    // Lets the pool task finish before the flags and tree it captured by reference go out of
    // scope.
    QThreadPool::globalInstance()->waitForDone(5000);
}
