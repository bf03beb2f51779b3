/*
 * Checks AgentHistoryLog, which turns a JSON-lines history file into AgentMetrics through a
 * per-line parser, a clock and a time zone. The first two tests call the static computeMetrics
 * directly, with hand-built AgentMessage lists, a fixed "now" and a LocalCalendar. The rest write
 * real files in a LogTree and drive a log made by claudeLog. They use reload, which reads the file
 * from its start, and readNew, which continues from offset(). Each update carries messageCount,
 * metrics and checkpoints, and these tests pin how bad, half-written, truncated and late-project
 * lines shape them.
 */
#include "agents/AIAgentTracker.h"
#include "agents/AgentHistoryLog.h"
#include "agents/LocalCalendar.h"

#include "LogTree.h"
#include "fakes/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono;

namespace {

// 2025-03-12 12:00:00 in Berlin (UTC+1).
const system_clock::time_point kNow = sys_seconds(seconds(1741777200));

// Builds one history record timestamped secondsBeforeNow before kNow, in epoch milliseconds, with
// a "project" field only when one is given; for example, 60 gives kNow's milliseconds minus 60000.
std::string line(const std::string &session, double secondsBeforeNow, const std::string &project = {})
{
    // Computed in double so callers may pass fractional seconds; the cast to long long below
    // truncates toward zero.
    const double ms = (duration<double>(kNow.time_since_epoch()).count() - secondsBeforeNow) * 1000.0;
    std::string out = R"({"display":"hi","timestamp":)" + std::to_string(static_cast<long long>(ms)) +
        R"(,"sessionId":")" + session + R"(")";
    if (!project.empty())
        out += R"(,"project":")" + project + R"(")";
    return out + "}";
}

AgentMessage message(const std::string &session, system_clock::time_point at)
{
    // Only the time and the session id are set: the text is empty and the last field is left
    // unset, since the metrics under test read just these two.
    return AgentMessage { AgentTime(at), session, "", std::nullopt };
}

// The clock and tracker are function statics, so they outlive every log returned here, whatever
// the log keeps of them; the lambda needs no capture because it names the static tracker directly.
AgentHistoryLog claudeLog()
{
    static const FakeClock clock(kNow);
    static const ClaudeCodeTracker tracker;
    return AgentHistoryLog([](std::string_view l) { return tracker.parseLine(l); }, clock,
                           "Europe/Berlin");
}

} // namespace

TEST(AgentHistoryLog, CurrentSessionIsTheLatestOneWithinHalfAnHour)
{
    const LocalCalendar berlin("Europe/Berlin");
    // Each case carries its name into failure messages and gives the expected current session,
    // that session's message count and the last activity time.
    struct Case
    {
        const char *name;
        std::vector<AgentMessage> messages;
        std::optional<std::string> current;
        std::int64_t currentCount;
        std::optional<AgentTime> lastActivity;
    };
    // Turns a possibly fractional number of seconds into a time point that long before kNow.
    const auto ago = [](double s) { return kNow - duration_cast<system_clock::duration>(duration<double>(s)); };
    // The first two cases pin the half-hour bound as exclusive. The third has "a" with two
    // messages, but "b" at 50 s is newest, so "b" wins with a count of 1. The fourth shows that
    // lastActivityTime is taken from the last message in the list (9000 s old), not the newest one
    // (4000 s).
    const std::vector<Case> cases {
        { "exactly 1800 s old is not current", { message("a", ago(1800)) }, std::nullopt, 0, AgentTime(ago(1800)) },
        { "1799 s old is current", { message("a", ago(1799)) }, "a", 1, AgentTime(ago(1799)) },
        { "the latest session wins", { message("a", ago(100)), message("b", ago(50)), message("a", ago(900)) }, "b", 1,
          AgentTime(ago(50)) },
        { "none within: the last line, not the latest", { message("a", ago(4000)), message("b", ago(9000)) },
          std::nullopt, 0, AgentTime(ago(9000)) },
        { "nothing", {}, std::nullopt, 0, std::nullopt },
    };
    for (const Case &c : cases) {
        // computeMetrics takes "now" as an argument rather than reading a clock, so every case is
        // judged against the same kNow.
        const AgentMetrics m = AgentHistoryLog::computeMetrics(c.messages, kNow, berlin);
        EXPECT_EQ(m.currentSessionId, c.current) << c.name;
        EXPECT_EQ(m.currentSessionMessageCount, c.currentCount) << c.name;
        EXPECT_EQ(m.lastActivityTime, c.lastActivity) << c.name;
    }
}

TEST(AgentHistoryLog, DaysFollowLocalMidnightsAndFutureCountsOnlyAsToday)
{
    // Berlin's clocks went forward on 2025-03-30; "now" is 2025-04-01 10:00 local (08:00 UTC).
    const system_clock::time_point now = sys_days(2025y / 4 / 1) + hours(8);
    const LocalCalendar berlin("Europe/Berlin");
    // Listed out of time order on purpose: the expected figures must not depend on the order the
    // messages arrive in.
    const std::vector<AgentMessage> messages {
        message("a", now + hours(2)),                          // future: today only
        message("a", now - minutes(30)),                       // today
        message("b", sys_days(2025y / 3 / 29) + hours(23) + minutes(30)), // 30 Mar 00:30 local
        message("b", sys_days(2025y / 3 / 29) + hours(22) + minutes(30)), // 29 Mar 23:30 local
        message("c", sys_days(2025y / 3 / 25) + hours(22) + minutes(59)), // 25 Mar 23:59 local: too old
        message("c", sys_days(2025y / 3 / 25) + hours(23)),               // 26 Mar 00:00 local: first bucket
    };
    const AgentMetrics m = AgentHistoryLog::computeMetrics(messages, now, berlin);
    // Both "a" messages count toward today, including the one two hours in the future.
    EXPECT_EQ(m.todayMessageCount, 2);
    // Both of today's messages belong to session "a", so only one session is counted.
    EXPECT_EQ(m.todaySessionCount, 1);
    // Buckets run oldest first across seven local days, from the 26th to today. Index 0 holds c's
    // message at local midnight, while the one a minute earlier falls outside the window. Indexes
    // 3 and 4 split b's two messages across the daylight-saving night. Index 6 holds only the past
    // message of today, because the future one counts toward today alone.
    EXPECT_EQ(m.last7DaysCounts, (std::vector<std::int64_t> { 1, 0, 0, 1, 1, 0, 1 }));
    EXPECT_EQ(m.currentSessionId, "a");
    // The future message and the one 30 minutes old are both within the half-hour window, so both
    // count for "a".
    EXPECT_EQ(m.currentSessionMessageCount, 2);
}

TEST(AgentHistoryLog, BadLinesCostOnlyThemselves)
{
    LogTree tree;
    // CR LF ends, an invalid UTF-8 line, a line that is no message, an empty line.
    tree.write("h.jsonl", line("a", 60) + "\r\n" + "{\"display\":\"\xff\xfe\",\"timestamp\":1,\"sessionId\":\"x\"}\n" +
                              "not json\n\n" + line("a", 30) + "\r\n");
    AgentHistoryLog log = claudeLog();
    const auto update = log.reload(tree.path("h.jsonl"));
    ASSERT_TRUE(update);
    // Only the two well-formed "a" records count: the invalid UTF-8 record, the "not json" line
    // and the empty line are each skipped without stopping the read.
    EXPECT_EQ(update->messageCount, 2u);
    EXPECT_EQ(update->metrics.todayMessageCount, 2);
    // The offset reaches the end of the file, so the skipped lines are consumed as well and a
    // later readNew will not try them again.
    EXPECT_EQ(log.offset(), std::filesystem::file_size(tree.path("h.jsonl")));
}

TEST(AgentHistoryLog, AnUnendedLineIsTakenWhenWholeAndWaitsWhenHalf)
{
    LogTree tree;
    const std::string first = line("a", 60);
    tree.write("h.jsonl", first + "\n");
    AgentHistoryLog log = claudeLog();
    ASSERT_TRUE(log.reload(tree.path("h.jsonl")));

    // Half a line, cut inside a two-byte character: nothing consumed.
    const std::string second = R"({"display":"é","timestamp":)" +
        std::to_string(duration_cast<milliseconds>(kNow.time_since_epoch()).count() - 1000) + R"(,"sessionId":"a"})";
    // "é" takes two bytes in UTF-8, so cutting one byte past its start ends the file in the middle
    // of the character.
    const std::size_t cut = second.find("é") + 1;
    tree.append("h.jsonl", second.substr(0, cut));
    // With no complete new line, readNew returns nothing, and the offset stays just past the first
    // line's newline.
    EXPECT_FALSE(log.readNew(tree.path("h.jsonl")));
    EXPECT_EQ(log.offset(), first.size() + 1);

    // The rest arrives without a line end: the whole line is taken.
    tree.append("h.jsonl", second.substr(cut));
    // The record now parses in full even without a trailing newline, so it is taken at once.
    const auto update = log.readNew(tree.path("h.jsonl"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->messageCount, 2u);
    EXPECT_EQ(log.messages().back().text, "é");
    // The offset stops at the end of the unterminated record; it does not wait for a newline.
    EXPECT_EQ(log.offset(), first.size() + 1 + second.size());

    // Its line end alone brings no second copy.
    tree.append("h.jsonl", "\n");
    // The lone newline still produces an update, but the message count stays at 2 because the
    // record was already taken.
    const auto after = log.readNew(tree.path("h.jsonl"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->messageCount, 2u);
}

TEST(AgentHistoryLog, TruncationWaitsUntilTheFileGrowsPastTheOffset)
{
    LogTree tree;
    tree.write("h.jsonl", line("a", 60) + "\n" + line("a", 50) + "\n");
    AgentHistoryLog log = claudeLog();
    ASSERT_TRUE(log.reload(tree.path("h.jsonl")));
    // Two whole records plus their newlines make the file longer than the single line that
    // replaces it below.
    const std::uint64_t offset = log.offset();

    tree.write("h.jsonl", line("b", 40) + "\n");
    // The rewritten file is shorter than the saved offset, so readNew reports nothing and keeps
    // the old offset.
    EXPECT_FALSE(log.readNew(tree.path("h.jsonl")));
    EXPECT_EQ(log.offset(), offset);

    // Only the bytes beyond the old offset are read; the full reload takes the file as it is.
    tree.append("h.jsonl", line("b", 30) + "\n" + line("c", 20) + "\n");
    ASSERT_TRUE(log.readNew(tree.path("h.jsonl")));
    const auto reloaded = log.reload(tree.path("h.jsonl"));
    ASSERT_TRUE(reloaded);
    // The three messages are b at 40 s, b at 30 s and c at 20 s.
    EXPECT_EQ(reloaded->messageCount, 3u);
}

TEST(AgentHistoryLog, NewSessionsWithAProjectAskForOneCheckpoint)
{
    LogTree tree;
    tree.write("h.jsonl", line("old1", 90, "/w/p1") + "\n" + line("old2", 80, "/w/p2") + "\n");
    AgentHistoryLog log = claudeLog();
    const auto first = log.reload(tree.path("h.jsonl"));
    ASSERT_TRUE(first);
    // The first reload sees two sessions that have projects, but a first computation asks for no
    // checkpoint.
    EXPECT_TRUE(first->checkpoints.empty()) << "the first computation asks for none";

    // A known session, a new one with a project, a new one whose project comes only later.
    tree.append("h.jsonl", line("old1", 70, "/w/p1") + "\n" + line("new", 60, "/w/proj/") + "\n" +
                               line("late", 50) + "\n" + line("late", 40, "/w/p3") + "\n");
    const auto next = log.readNew(tree.path("h.jsonl"));
    ASSERT_TRUE(next);
    // Only "new" qualifies: "old1" was already known, and "late" gained its project only on a
    // later line. The checkpoint's name is the last path component of "/w/proj/", with the
    // trailing slash ignored.
    EXPECT_EQ(next->checkpoints, (std::vector<AgentHistoryLog::Checkpoint> { { "proj", "/w/proj/" } }));
    EXPECT_EQ(next->metrics.currentSessionId, "late");
    // The current project comes from the newest line of the current session, not from its first
    // line.
    EXPECT_EQ(next->metrics.currentProject, "/w/p3");
}
