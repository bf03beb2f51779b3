/*
 * Checks that each listed agent tracker is found by its id, that its colour text resolves to the
 * expected system colour, and that its icon name is in the symbol catalog and really draws at 32
 * pixels.
 */
#include "agents/AIAgentTracker.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"

#include <gtest/gtest.h>

using namespace quillpane;

// Trackers name their colour and symbol; the views resolve those names here.
TEST(AgentTrackerLook, EveryTrackerColourAndSymbolResolves)
{
    const std::pair<std::string, SystemColor> expected[] = {
        { "claude-code", SystemColor::orange },
        { "codex", SystemColor::green },
    };
    for (const auto &[id, color] : expected) {
        const AIAgentTracker *tracker = findAgentTracker(id);
        ASSERT_NE(tracker, nullptr) << id;
        EXPECT_EQ(colorFromString(tracker->color()), systemColor(color)) << id;
        EXPECT_TRUE(SymbolCatalog::contains(tracker->icon())) << tracker->icon();
        const QImage image = SymbolCatalog::image(tracker->icon(), 32, Qt::black);
        // Counts pixels with alpha above 128; more than 20 such pixels means the icon left visible
        // ink rather than an empty image.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y).alpha() > 128;
        EXPECT_GT(inked, 20) << tracker->icon();
    }
}
