/*
 * Checks the pure model behind the agent card: what each AgentMetrics value turns into as display
 * strings, flags and chart data. It also covers token-count formatting, the sparkline's bar
 * geometry, relative-time text and the last-path-component helper. Every case is computed against
 * the fixed kNow and an en_US, UTC date formatter, so the expected texts do not depend on the
 * machine's clock, locale or zone.
 */
#include "ui/agents/AgentCardModel.h"

#include "agents/AgentMetrics.h"
#include "push/AgentSessionText.h"
#include "ui/agents/AgentDateFormatter.h"
#include "ui/agents/CostSparklineChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;

namespace {

const AgentTime kNow { std::chrono::duration<double>(1'733'241'900.0) };

// Gives the time that many seconds before kNow; a negative count lies in the future.
AgentTime secondsAgo(double seconds)
{
    return kNow - std::chrono::duration<double>(seconds);
}

class AgentCardModelTest : public ::testing::Test
{
protected:
    // Builds the model with the fixture's formatter and kNow; the tracker id defaults to
    // "claude-code".
    AgentCardModel model(const AgentMetrics *m, const std::string &trackerId = "claude-code") const
    {
        return agentCardModel(trackerId, m, kNow, dates);
    }
    AgentDateFormatter dates { "en_US", "UTC" };
};

TEST_F(AgentCardModelTest, NoEntryShowsTheLoadingRowUnderTheTrackersLook)
{
    const AgentCardModel m = model(nullptr);
    // A null metrics pointer means no entry yet: the card is loading and not live, but already
    // shows the tracker's name and badge.
    EXPECT_TRUE(m.loading);
    EXPECT_FALSE(m.showsLive);
    EXPECT_EQ(m.look, (AgentLook { "Claude Code", "brain.head.profile", "orange" }));
    EXPECT_EQ(model(nullptr, "codex").look, (AgentLook { "Codex CLI", "sparkles", "green" }));
    // No tracker has this id: its id as name, the brain on orange.
    EXPECT_EQ(model(nullptr, "gemini").look, (AgentLook { "gemini", "brain", "orange" }));
}

TEST_F(AgentCardModelTest, LiveWhileLastActiveUnderFiveMinutesAgoOrInTheFuture)
{
    struct Case
    {
        std::optional<double> secondsAgo;
        bool live;
    };
    // The boundary: the card is live while under 300 seconds have passed, so 299.999 is live and
    // 300 is not. A time 60 seconds ahead counts as live, and no last activity is not live. The -1
    // in the failure message only labels the absent case.
    for (const Case c : std::vector<Case> { { 0, true }, { 299, true }, { 299.999, true }, { 300, false },
                                            { 301, false }, { -60, true }, { std::nullopt, false } }) {
        AgentMetrics m;
        if (c.secondsAgo)
            m.lastActivityTime = secondsAgo(*c.secondsAgo);
        EXPECT_EQ(model(&m).showsLive, c.live) << c.secondsAgo.value_or(-1);
        // The card's flag and the free function agree on every row.
        EXPECT_EQ(isAgentLive(m.lastActivityTime, kNow), c.live);
    }
}

TEST_F(AgentCardModelTest, HeadlineAndTokenKinds)
{
    AgentMetrics zero;
    AgentCardModel m = model(&zero);
    EXPECT_FALSE(m.loading);
    // With zero metrics, cost prints with two decimals and tokens as "0", and with nothing spent
    // or used the breakdown stays hidden.
    EXPECT_EQ(m.cost, (StatItemModel { "$0.00", "today", "dollarsign.circle.fill" }));
    EXPECT_EQ(m.tokens, (StatItemModel { "0", "tokens", "number.circle.fill" }));
    EXPECT_FALSE(m.showsTokenKinds);

    AgentMetrics busy;
    busy.todayUsage.totalCost = 1234.5;
    busy.todayUsage.inputTokens = 1'234'567;
    busy.todayUsage.outputTokens = 999;
    m = model(&busy);
    EXPECT_EQ(m.cost.value, "$1234.50");
    // 1,234,567 + 999 = 1,235,566 tokens, shown as 1.2M.
    EXPECT_EQ(m.tokens.value, "1.2M");
    ASSERT_TRUE(m.showsTokenKinds);
    EXPECT_EQ(m.tokenKinds, (std::vector<TokenBreakdown> { { "In", 1'234'567 }, { "Out", 999 }, { "CacheR", 0 },
                                                           { "CacheW", 0 } }));

    // Cost alone, or tokens alone, shows the kinds; all four kinds count towards the total.
    AgentMetrics costOnly;
    costOnly.todayUsage.totalCost = 0.004;
    EXPECT_TRUE(model(&costOnly).showsTokenKinds);
    // 0.004 prints as "$0.00" but still counts as cost, so the breakdown appears.
    EXPECT_EQ(model(&costOnly).cost.value, "$0.00");
    AgentMetrics cacheOnly;
    cacheOnly.todayUsage.cacheReadTokens = 1500;
    cacheOnly.todayUsage.cacheCreationTokens = 500;
    EXPECT_TRUE(model(&cacheOnly).showsTokenKinds);
    // 1500 + 500 = 2000 cache tokens give "2.0K", so the headline keeps one decimal in thousands,
    // unlike TokenBreakdown::formattedCount below.
    EXPECT_EQ(model(&cacheOnly).tokens.value, "2.0K");
    // Counts that would overflow together stay at the largest count.
    AgentMetrics huge;
    huge.todayUsage.inputTokens = std::numeric_limits<std::int64_t>::max();
    huge.todayUsage.outputTokens = 10;
    // Adding 10 to the int64 maximum would overflow, so the expected text is that of the maximum
    // alone.
    EXPECT_EQ(model(&huge).tokens.value, formatTokenCount(std::numeric_limits<std::int64_t>::max()));
}

TEST(TokenBreakdownTest, FormattedCountRoundsToWholeThousands)
{
    // Reading the rows: below 1000 the count is printed as is, negatives included. From 1000 it is
    // whole thousands, and 1500 and 2500 both give "2K", rounding halves to even; 999,999 gives
    // "1000K" rather than moving to millions. From a million it has one decimal, and 1,250,000
    // gives "1.2M".
    const std::vector<std::pair<std::int64_t, std::string>> cases {
        { 0, "0" },          { 999, "999" },           { 1000, "1K" },          { 1500, "2K" },
        { 2500, "2K" },      { 999'999, "1000K" },     { 1'000'000, "1.0M" },   { 1'250'000, "1.2M" },
        { -5, "-5" },
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(TokenBreakdown::formattedCount(count), text) << count;
}

TEST_F(AgentCardModelTest, CostHistoryOnlyWithCostInTheSevenDays)
{
    AgentMetrics quiet;
    quiet.totalUsage.totalCost = 99;
    // An all-time total with no cost in any of the seven days leaves the history hidden.
    EXPECT_FALSE(model(&quiet).showsCostHistory);

    AgentMetrics today;
    today.last7DaysUsage[6].totalCost = 3.5;
    today.totalUsage.totalCost = 12.3;
    const AgentCardModel m = model(&today);
    ASSERT_TRUE(m.showsCostHistory);
    // The seven daily costs pass through in order, zeros included.
    EXPECT_EQ(m.chartData, (std::vector<double> { 0, 0, 0, 0, 0, 0, 3.5 }));
    // The all-time cost, not the sum of the days shown.
    EXPECT_EQ(m.costCaption, "Last 7 days • Total: $12.30");
}

TEST(CostSparklineChartTest, BarsScaleToTheLargestDayWithATwoPointFloor)
{
    // Three bars in 100 points with gaps of 4 are (100 - 8) / 3 ≈ 30.67 wide, each at i times
    // width plus gap. The largest day, 4, fills the height of 100, so 1 and 2 give 25 and 50.
    std::vector<QRectF> bars = CostSparklineChart::bars({ 1, 2, 4 }, 100, 100);
    ASSERT_EQ(bars.size(), 3u);
    const double width = (100 - 4 * 2) / 3.0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_DOUBLE_EQ(bars[i].width(), width);
        EXPECT_DOUBLE_EQ(bars[i].x(), i * (width + 4));
        EXPECT_DOUBLE_EQ(bars[i].bottom(), 100);
    }
    EXPECT_DOUBLE_EQ(bars[0].height(), 25);
    EXPECT_DOUBLE_EQ(bars[1].height(), 50);
    EXPECT_DOUBLE_EQ(bars[2].height(), 100);

    // Empty days keep a 2-point floor rather than disappearing, while the largest value, 5, fills
    // the 32-point height.
    bars = CostSparklineChart::bars({ 0, 0, 0, 0, 0, 0, 5 }, 200, 32);
    ASSERT_EQ(bars.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(bars[i].height(), 2);
    EXPECT_DOUBLE_EQ(bars[6].height(), 32);

    // Nothing above zero: every bar at the floor; no days: no bars.
    for (const QRectF &bar : CostSparklineChart::bars({ 0, -1, 0 }, 50, 32))
        EXPECT_DOUBLE_EQ(bar.height(), 2);
    EXPECT_TRUE(CostSparklineChart::bars({}, 50, 32).empty());
    // All-zero data stays at zero instead of being divided by a zero maximum.
    EXPECT_EQ(CostSparklineChart::normalizedData({ 0, 0 }), (std::vector<double> { 0, 0 }));
}

TEST_F(AgentCardModelTest, SessionLineForms)
{
    AgentMetrics session;
    session.currentSessionStartTime = secondsAgo(65 * 60);
    session.currentSessionMessageCount = 12;
    session.lastActivityTime = secondsAgo(30);
    AgentCardModel m = model(&session);
    EXPECT_EQ(m.sessionLine, AgentSessionLine::current);
    EXPECT_EQ(m.sessionText, "Current session: 12 msgs");
    session.currentSessionMessageCount = 1;
    // A count of 1 takes the singular "msg".
    EXPECT_EQ(model(&session).sessionText, "Current session: 1 msg");
    // A start 65 minutes ago reads as "1h 5m".
    EXPECT_EQ(m.sessionStarted, "• Started 1h 5m ago");

    AgentMetrics idle;
    // 310 seconds is past the live window, so the line switches to the last-active form with
    // relative time and no start text.
    idle.lastActivityTime = secondsAgo(5 * 60 + 10);
    m = model(&idle);
    EXPECT_EQ(m.sessionLine, AgentSessionLine::lastActive);
    EXPECT_EQ(m.sessionText, "Last active: " + dates.relativeTime(*idle.lastActivityTime, kNow));
    EXPECT_EQ(m.sessionText, "Last active: 5 min. ago");
    EXPECT_FALSE(m.sessionStarted);

    AgentMetrics none;
    m = model(&none);
    EXPECT_EQ(m.sessionLine, AgentSessionLine::none);
    EXPECT_TRUE(m.sessionText.empty());
}

TEST(AgentDateFormatterTest, RelativeTimeTakesTheLargestUnitReached)
{
    const AgentDateFormatter dates("en_US", "UTC");
    // The text takes the largest unit reached and drops the remainder, so 3599 seconds is "59
    // min." and 3600 is "1 hr."; negative offsets read "in ...".
    const std::vector<std::pair<double, std::string>> cases {
        { 20, "20 sec. ago" },   { 59, "59 sec. ago" },   { 60, "1 min. ago" },     { 3599, "59 min. ago" },
        { 3600, "1 hr. ago" },   { 86400 * 2, "2 days ago" }, { -120, "in 2 min." }, { 0, "0 sec. ago" },
    };
    for (const auto &[ago, text] : cases)
        EXPECT_EQ(dates.relativeTime(secondsAgo(ago), kNow), text) << ago;
}

TEST_F(AgentCardModelTest, ProjectSectionFollowsTheCurrentProject)
{
    AgentMetrics working;
    working.currentProject = "/Users/a/src/app";
    AgentCardModel m = model(&working);
    EXPECT_EQ(m.projectName, "app");
    EXPECT_EQ(m.projectDirectory, "/Users/a/src/app");
    AgentMetrics none;
    EXPECT_FALSE(model(&none).projectName);

    // A trailing slash is ignored, a bare name returns itself, and "/" and "" come back unchanged.
    const std::vector<std::pair<std::string, std::string>> paths {
        { "/Users/a/src/app", "app" }, { "/Users/a/src/app/", "app" }, { "app", "app" }, { "/", "/" }, { "", "" },
    };
    for (const auto &[path, last] : paths)
        EXPECT_EQ(lastPathComponent(path), last) << path;
}

} // namespace
