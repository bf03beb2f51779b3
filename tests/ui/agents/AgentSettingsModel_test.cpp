/*
 * Checks agentSettingsModel, which turns enabled installations, detected agent ids and per-agent
 * metrics at a fixed instant into a settings model. The model holds enabled rows, available rows
 * and three visibility flags. Each test builds its inputs by hand and reads back the model's
 * fields, so no widgets, trackers or real clock take part. The cases pin down the section flags,
 * the divider rule, the activity text and its fallbacks, and where the activity dot starts and
 * stops showing.
 */
#include "ui/agents/AgentSettingsModel.h"

#include "agents/AgentMetrics.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// A fixed "now" passed to every call, so activity ages are measured against a known instant rather
// than the wall clock.
const AgentTime kNow { std::chrono::duration<double>(1'733'241'900.0) };

// Builds an installation whose paths are derived from the id: "codex" gives "~/.codex" and
// "/home/u/.codex/history.jsonl". The nullopt and true fill the remaining positional fields of
// AgentInstallation.
AgentInstallation installed(const std::string &id)
{
    return { id, "~/." + id, "/home/u/." + id + "/history.jsonl", std::nullopt, true };
}

TEST(AgentSettingsModelTest, ThreeStatesAndTheirCards)
{
    // One table row: the two input lists and the three flags the model is expected to set.
    struct Case
    {
        std::vector<AgentInstallation> enabled;
        std::vector<std::string> detected;
        bool showsEnabled, showsAvailable, showsEmpty;
    };
    // The flags are expected independently. The empty state shows only when both lists are empty,
    // and each section shows when its own list is non-empty.
    const std::vector<Case> cases {
        { {}, {}, false, false, true },
        { {}, { "claude-code", "codex" }, false, true, false },
        { { installed("claude-code") }, {}, true, false, false },
        { { installed("claude-code") }, { "codex" }, true, true, false },
        // A detected id that no tracker has still counts as detected, though it shows no row.
        { {}, { "gemini" }, false, true, false },
    };
    for (const Case &c : cases) {
        // Metrics are left empty, so only the contents of the two lists can decide the flags.
        const AgentSettingsModel m = agentSettingsModel(c.enabled, c.detected, {}, kNow);
        EXPECT_EQ(m.showsEnabled, c.showsEnabled);
        EXPECT_EQ(m.showsAvailable, c.showsAvailable);
        EXPECT_EQ(m.showsEmptyState, c.showsEmpty);
    }
}

TEST(AgentSettingsModelTest, DividersFollowEveryRowButTheLast)
{
    // One enabled and one detected agent: a lone row in each section takes no divider.
    AgentSettingsModel m = agentSettingsModel({ installed("codex") }, { "claude-code" }, {}, kNow);
    ASSERT_EQ(m.enabled.size(), 1u);
    EXPECT_FALSE(m.enabled[0].dividerAfter);
    ASSERT_EQ(m.available.size(), 1u);
    // The available row's name, symbol and path come from the model's own knowledge of the id, not
    // from an installation. Its path is "~/.claude", not the "~/.claude-code" that installed()
    // would give.
    EXPECT_EQ(m.available[0], (DetectedAgentRowModel { "claude-code", "Claude Code", "brain.head.profile", "~/.claude", false }));

    // claude-code and codex are both enabled and detected, yet still give available rows.
    // "unknown" gives none, so the available section has two rows.
    m = agentSettingsModel({ installed("claude-code"), installed("gemini"), installed("codex") },
                           { "claude-code", "unknown", "codex" }, {}, kNow);
    ASSERT_EQ(m.enabled.size(), 3u);
    EXPECT_TRUE(m.enabled[0].dividerAfter);
    EXPECT_TRUE(m.enabled[1].dividerAfter);
    EXPECT_FALSE(m.enabled[2].dividerAfter);
    // The unknown id shows nothing, not even a divider.
    ASSERT_EQ(m.available.size(), 2u);
    EXPECT_TRUE(m.available[0].dividerAfter);
    EXPECT_FALSE(m.available[1].dividerAfter);
    // The indent is checked against its sum written out, 52.
    EXPECT_EQ(AgentSettingsModel::dividerIndent, 4 + 36 + 12);
}

TEST(AgentSettingsModelTest, EnabledRowsActivityAndFallbacks)
{
    // Metrics are keyed by agent id; gemini deliberately has no entry.
    std::map<std::string, AgentMetrics> metrics;
    AgentMetrics &claude = metrics["claude-code"];
    claude.todayMessageCount = 1;
    claude.todaySessionCount = 1;
    // claude's last activity is 299 seconds before kNow and codex's exactly 300. The first expects
    // a dot and the second none, so the test fixes the boundary between them.
    claude.lastActivityTime = kNow - std::chrono::duration<double>(299);
    AgentMetrics &codex = metrics["codex"];
    // A seven-digit count shows whether thousands separators appear in the text.
    codex.todayMessageCount = 1234567;
    codex.todaySessionCount = 0;
    codex.lastActivityTime = kNow - std::chrono::duration<double>(300);

    // Rows follow the order of the enabled list, so index 2 is gemini.
    const AgentSettingsModel m = agentSettingsModel(
        { installed("claude-code"), installed("codex"), installed("gemini") }, {}, metrics, kNow);
    ASSERT_EQ(m.enabled.size(), 3u);
    // A count of one takes the singular; counts have no grouping.
    EXPECT_EQ(m.enabled[0].activityText, "1 message today • 1 session");
    EXPECT_TRUE(m.enabled[0].showsDot);
    EXPECT_EQ(m.enabled[1].activityText, "1234567 messages today • 0 sessions");
    EXPECT_FALSE(m.enabled[1].showsDot);
    // No tracker and no figures: its id on the orange brain, still loading, no dot.
    EXPECT_EQ(m.enabled[2].look, (AgentLook { "gemini", "brain", "orange" }));
    EXPECT_EQ(m.enabled[2].activityText, "Loading...");
    EXPECT_FALSE(m.enabled[2].showsDot);

    // Last activity 60 seconds after kNow must still show the dot, so a negative age counts as
    // recent.
    metrics["claude-code"].lastActivityTime = kNow + std::chrono::duration<double>(60);
    EXPECT_TRUE(agentSettingsModel({ installed("claude-code") }, {}, metrics, kNow).enabled[0].showsDot);
}

} // namespace
