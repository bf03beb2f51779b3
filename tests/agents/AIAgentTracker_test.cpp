/*
 * Table tests for the tracker parsers and their helpers. Each tracker turns one history line into
 * an AgentMessage or nothing. The registry lists trackers in a fixed order and looks them up by
 * exact id. The metrics helpers format token counts and session ages.
 */
#include "agents/AIAgentTracker.h"
#include "agents/AgentMetrics.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

AgentTime secs(double s)
{
    // Builds an AgentTime from fractional seconds, so secs(90.5) is 90.5 s after the clock's
    // epoch.
    return AgentTime(duration<double>(s));
}

} // namespace

TEST(AIAgentTracker, HistoryLinesBecomeMessagesOrNothing)
{
    const ClaudeCodeTracker claude;
    const CodexTracker codex;
    // The first tracker reads timestamp in milliseconds (90500 gives 90.5 s) along with sessionId,
    // display and project. A display or project of the wrong type becomes empty or absent, but a
    // string timestamp or a missing or null sessionId drops the line. The second tracker reads ts
    // in seconds with session_id and text, and never keeps a project. Non-objects, invalid JSON
    // and trailing text give nothing.
    const struct
    {
        const AIAgentTracker &tracker;
        const char *line;
        std::optional<AgentMessage> expected;
    } cases[] = {
        { claude, R"({"timestamp":90500,"sessionId":"s1","display":"fix it","project":"/p"})",
          AgentMessage { secs(90.5), "s1", "fix it", "/p" } },
        { claude, R"({"timestamp":90500,"sessionId":"s1"})", AgentMessage { secs(90.5), "s1", "", std::nullopt } },
        { claude, R"({"timestamp":90500.5,"sessionId":"s1","display":7,"project":null})",
          AgentMessage { secs(90.5005), "s1", "", std::nullopt } },
        { claude, R"({"timestamp":"2025-01-01T00:00:00Z","sessionId":"s1"})", std::nullopt },
        { claude, R"({"timestamp":90500})", std::nullopt },
        { claude, R"({"timestamp":90500,"sessionId":null})", std::nullopt },
        { claude, R"({"ts":90,"session_id":"c1","text":"hi"})", std::nullopt },
        { codex, R"({"ts":90,"session_id":"c1","text":"hi","project":"/p"})",
          AgentMessage { secs(90), "c1", "hi", std::nullopt } },
        { codex, R"({"timestamp":90500,"sessionId":"s1","display":"x"})", std::nullopt },
        { codex, R"({"ts":true,"session_id":"c1"})", std::nullopt },
        { claude, "not json", std::nullopt },
        { claude, "[1,2]", std::nullopt },
        { codex, "42", std::nullopt },
        { claude, R"({"timestamp":1,"sessionId":"s"} trailing)", std::nullopt },
        // The raw line separator inside a string is ordinary text.
        { claude, "{\"timestamp\":0,\"sessionId\":\"s\",\"display\":\"a\u2028b\"}",
          AgentMessage { secs(0), "s", "a\u2028b", std::nullopt } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.tracker.parseLine(c.line), c.expected) << c.tracker.id() << ": " << c.line;
}

TEST(AIAgentTracker, IdentityAndLookup)
{
    // Exactly two trackers in this order. Lookup is case-sensitive, and an empty id finds nothing.
    ASSERT_EQ(allAgentTrackers().size(), 2u);
    EXPECT_EQ(allAgentTrackers()[0]->id(), "claude-code");
    EXPECT_EQ(allAgentTrackers()[1]->id(), "codex");
    EXPECT_EQ(findAgentTracker("codex"), allAgentTrackers()[1]);
    EXPECT_EQ(findAgentTracker("Codex"), nullptr);
    EXPECT_EQ(findAgentTracker(""), nullptr);
    EXPECT_EQ(allAgentTrackers()[0]->historyFilePath("/home/a"), "/home/a/.claude/history.jsonl");
    EXPECT_EQ(allAgentTrackers()[1]->historyFilePath("/home/a"), "/home/a/.codex/history.jsonl");
    EXPECT_TRUE(allAgentTrackers()[0]->isInstalled());

    // The id joins the session and the seconds with one decimal, so 90 is written as 90.0.
    EXPECT_EQ((AgentMessage { secs(90.5), "s7", "", {} }.id()), "s7-90.5");
    EXPECT_EQ((AgentMessage { secs(90), "s7", "", {} }.id()), "s7-90.0");
}

TEST(AgentMetrics, FormatTokenCount)
{
    // Counts below 1000 are printed as they are, negatives included. From 1000 the count is
    // divided and shown with one decimal and K, and from a million with M. 999,999 gives 1000.0K
    // because it is still under the M threshold, and INT64_MIN is printed in full.
    const std::pair<std::int64_t, const char *> cases[] = {
        { 0, "0" },           { 999, "999" },       { -5, "-5" },          { 1000, "1.0K" },
        { 15'000, "15.0K" },  { 999'999, "1000.0K" }, { 1'000'000, "1.0M" }, { 2'500'000, "2.5M" },
        { INT64_MIN, "-9223372036854775808" },
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(formatTokenCount(count), text) << count;
}

TEST(AgentMetrics, SessionAgeText)
{
    const AgentTime now = secs(1'000'000);
    // Ages are shown in whole minutes, with hours from 60 minutes on. A start after now gives
    // negative minutes, and -59 s shows 0m because the division truncates toward zero. No start
    // time gives no text.
    const std::pair<std::optional<double>, std::optional<std::string>> cases[] = {
        { std::nullopt, std::nullopt },
        { 0, "0m ago" },
        { 59 * 60 + 59, "59m ago" },
        { 60 * 60, "1h 0m ago" },
        { 125 * 60, "2h 5m ago" },
        { -120, "-2m ago" },
        { -59, "0m ago" },
    };
    for (const auto &[age, text] : cases) {
        AgentMetrics metrics;
        if (age)
            metrics.currentSessionStartTime = now - duration<double>(*age);
        EXPECT_EQ(metrics.sessionAgeText(now), text) << (age ? *age : -1);
    }
    const AgentMetrics empty;
    // A default metrics object already holds seven daily slots for both counts and usage.
    EXPECT_EQ(empty.last7DaysCounts.size(), 7u);
    EXPECT_EQ(empty.last7DaysUsage.size(), 7u);
}
