/*
 * Checks that UsageSummaryBuilder, given a calendar and the current time, sums usage into a total,
 * a today figure and seven daily entries ending with today. Each dated contribution is placed by
 * its local day.
 */
#include "agents/UsageSummaryBuilder.h"
#include "model/Iso8601.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// The parse result is dereferenced unchecked, so every text passed here must be a valid timestamp.
system_clock::time_point at(const char *text)
{
    return *iso8601::parse(text);
}

// Cost is input / 1000, so a day's cost follows from its tokens: entry 3 holds 24 tokens and so
// costs 0.024.
AgentUsageStats tokens(std::int64_t input)
{
    AgentUsageStats stats;
    stats.inputTokens = input;
    stats.totalCost = static_cast<double>(input) / 1000.0;
    stats.requestCount = 1;
    return stats;
}

} // namespace

// With nothing added, the summary equals a default-constructed one, whose last7Days already holds
// seven entries.
TEST(UsageSummaryBuilder, EmptyGivesSevenZeroDays)
{
    const LocalCalendar calendar("Europe/Berlin");
    const AgentUsageSummary summary = UsageSummaryBuilder(calendar, at("2025-04-02T10:00:00+02:00")).finish();
    EXPECT_EQ(summary, AgentUsageSummary {});
    EXPECT_EQ(summary.last7Days.size(), 7u);
}

// The window of 27 March to 2 April 2025 in Berlin holds the change to summer time (30 March, 23 hours).
TEST(UsageSummaryBuilder, DatesFallOnLocalDaysAcrossADaylightSavingChange)
{
    const LocalCalendar calendar("Europe/Berlin");
    UsageSummaryBuilder builder(calendar, at("2025-04-02T10:00:00+02:00"));
    const struct
    {
        std::optional<const char *> date;
        std::int64_t input;
    } contributions[] = {
        { "2025-04-02T00:00:00+02:00", 1 },      // today's first moment
        { "2025-04-02T23:59:59+02:00", 2 },      // later today, after now
        { "2025-04-01T23:59:00+02:00", 4 },      // 23:59 yesterday: entry 5, though 21:59 UTC
        { "2025-03-30T00:30:00+01:00", 8 },      // before the change
        { "2025-03-30T23:30:00+02:00", 16 },     // after it, same day: entry 3
        { "2025-03-27T00:00:00+01:00", 32 },     // six days ago: entry 0
        { "2025-03-26T23:59:59+01:00", 64 },     // seven days ago: total only
        { "2025-04-03T00:00:00+02:00", 128 },    // tomorrow: total only
        { std::nullopt, 256 },                   // no date: total only
        { "2025-03-31T01:00:00+02:00", 512 },    // entry 4
    };
    // Each input is a distinct power of two, so every sum identifies exactly which contributions
    // it holds: 24 is 8 + 16 and 3 is 1 + 2.
    for (const auto &c : contributions)
        builder.add(tokens(c.input), c.date ? std::optional(at(*c.date)) : std::nullopt);
    const AgentUsageSummary summary = builder.finish();

    // 1023 is the sum of all ten, so undated and out-of-window contributions still reach the
    // total.
    EXPECT_EQ(summary.total.inputTokens, 1023);
    EXPECT_EQ(summary.total.requestCount, 10);
    EXPECT_EQ(summary.today.inputTokens, 3);
    EXPECT_EQ(summary.today.requestCount, 2);
    // Entry 0 is six days before today and entry 6 is today; entries 1 and 2 receive nothing.
    const std::int64_t perDay[7] = { 32, 0, 0, 24, 512, 4, 3 };
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(summary.last7Days[i].inputTokens, perDay[i]) << "entry " << i;
    EXPECT_DOUBLE_EQ(summary.last7Days[3].totalCost, 0.024);
    EXPECT_EQ(summary.last7Days[6], summary.today);
}

TEST(UsageSummaryBuilder, TokenSumsSaturate)
{
    const LocalCalendar calendar("UTC");
    UsageSummaryBuilder builder(calendar, at("2025-04-02T10:00:00Z"));
    // Adding 5 to INT64_MAX must stay at INT64_MAX in both the total and today, while requestCount
    // still counts both adds.
    builder.add(tokens(INT64_MAX), at("2025-04-02T09:00:00Z"));
    builder.add(tokens(5), at("2025-04-02T09:00:00Z"));
    const AgentUsageSummary summary = builder.finish();
    EXPECT_EQ(summary.total.inputTokens, INT64_MAX);
    EXPECT_EQ(summary.today.inputTokens, INT64_MAX);
    EXPECT_EQ(summary.total.requestCount, 2);
}
