/*
 * Checks how ModelPricing picks prices from a model name, through claudePricing and openAIPricing,
 * and how claudeCost and codexCost combine token counts with those prices.
 */
#include "agents/ModelPricing.h"

#include <gtest/gtest.h>

using namespace quillpane;

// The rows cover a dated full name, a name that extends a known prefix, a name that only contains
// a family word, and names that match nothing and get the sonnet prices. "Claude-Opus" landing on
// sonnet shows that this lookup compares case as written.
TEST(ModelPricing, ClaudeLookupTakesExactThenPrefixThenFamilyThenFallback)
{
    const ModelPricing opus { 15.0, 75.0, 0.9375, 0.9375 };
    const ModelPricing sonnet { 3.0, 15.0, 0.18, 0.18 };
    const ModelPricing haiku { 0.8, 4.0, 0.048, 0.048 };
    const struct
    {
        const char *model;
        ModelPricing expected;
    } cases[] = {
        { "claude-sonnet-4-5-20250929", sonnet },
        { "claude-3-5-haiku-20241022-beta", haiku },
        { "claude-opus-4-1-20250805", opus },
        { "claude-sonnet-4-6", sonnet },
        { "my-haiku", haiku },
        { "Claude-Opus", sonnet },
        { "", sonnet },
        { "gpt-4o", sonnet },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModelPricing::claudePricing(c.model), c.expected) << c.model;
    // The family rule for sonnet picks the Sonnet 4 row, whose prices match the fallback; the
    // Haiku row shows the family rule is really taken.
    EXPECT_EQ(ModelPricing::claudePrices().size(), 7u);
}

// Lower-casing lets "GPT-4O" get the gpt-4o prices. "gpt-5-mini" falls to the gpt-5 row, and ""
// gets the same prices as "o3" and "gpt-5.1-codex".
TEST(ModelPricing, OpenAILookupLowerCasesForItsSubstringTests)
{
    const struct
    {
        const char *model;
        ModelPricing expected;
    } cases[] = {
        { "gpt-5", { 5.0, 15.0, 0.5, 0.5 } },
        { "GPT-4o-mini-2024-07-18", { 0.15, 0.6, 0.075, 0.075 } },
        { "gpt-5.1-codex", { 2.5, 10.0, 0.25, 0.25 } },
        { "gpt-5-mini", { 5.0, 15.0, 0.5, 0.5 } },
        { "GPT-4O", { 2.5, 10.0, 1.25, 1.25 } },
        { "o1-mini-2024", { 1.1, 4.4, 0.55, 0.55 } },
        { "o1-preview", { 15.0, 60.0, 7.5, 7.5 } },
        { "o3", { 2.5, 10.0, 0.25, 0.25 } },
        { "", { 2.5, 10.0, 0.25, 0.25 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModelPricing::openAIPricing(c.model), c.expected) << c.model;
}

TEST(ModelPricing, CostsFollowTheClaudeAndCodexFormulas)
{
    const ModelPricing sonnet4 = ModelPricing::claudePricing("claude-sonnet-4-20250514");
    // 0.003 + 0.0075 + 0.00036 + 0.000018
    EXPECT_DOUBLE_EQ(sonnet4.claudeCost(1000, 500, 2000, 100), 0.010878);
    // 0.0025 + 0.003 + 0.0001: reasoning at the output price, cached input on top of input.
    EXPECT_DOUBLE_EQ(ModelPricing::openAIPricing("gpt-5-codex").codexCost(1000, 400, 200, 100), 0.0056);
    // Zero tokens must cost exactly zero, so an exact comparison is used rather than a tolerance.
    EXPECT_EQ(sonnet4.claudeCost(0, 0, 0, 0), 0.0);
    // Even at INT64_MAX the computed cost must exceed 1e15 rather than shrinking or turning
    // negative.
    const double huge = ModelPricing::openAIPricing("o1").codexCost(0, 0, INT64_MAX, INT64_MAX);
    EXPECT_GT(huge, 1e15);
}
