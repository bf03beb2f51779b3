// A stop is ended by force only once it hangs: no progress for the stall limit, or still going at
// the ceiling. One that is slow but moving (a busy machine) is left to finish.
#include "platform/StopDeadline.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace quillpane;
using namespace std::chrono;
using Verdict = StopDeadline::Verdict;

namespace {

constexpr StopDeadline::Limits kLimits { milliseconds(2800), milliseconds(60000) };

struct Look
{
    int atMs;
    std::uint64_t reading;
    Verdict expected;
};

} // namespace

TEST(StopDeadline, OnlyAStopThatMakesNoProgressOrRunsPastTheCeilingIsEnded)
{
    const struct
    {
        const char *name;
        std::vector<Look> looks;
    } cases[] = {
        { "no progress at all: ended once the stall limit has passed",
          { { 700, 0, Verdict::going }, { 2799, 0, Verdict::going }, { 2800, 0, Verdict::stalled } } },
        { "slow but moving: never ended, however long it takes in all",
          { { 2000, 1, Verdict::going },
            { 4000, 2, Verdict::going },
            { 6000, 3, Verdict::going },
            { 8700, 4, Verdict::going },
            { 11000, 5, Verdict::going } } },
        { "the limit counts from the last progress",
          { { 2000, 7, Verdict::going }, { 4799, 7, Verdict::going }, { 4800, 7, Verdict::stalled } } },
        { "a watch that got no time for long still sees the progress made meanwhile",
          { { 10000, 1, Verdict::going }, { 12799, 1, Verdict::going }, { 12800, 1, Verdict::stalled } } },
        { "any change is progress, also a smaller reading (a counted thread ended)",
          { { 2000, 9, Verdict::going }, { 4000, 3, Verdict::going }, { 6800, 3, Verdict::stalled } } },
        { "moving past the ceiling: ended there",
          { { 30000, 1, Verdict::going }, { 59999, 2, Verdict::going }, { 60000, 3, Verdict::tooLong } } },
    };
    const auto began = StopDeadline::Clock::time_point() + hours(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StopDeadline deadline(kLimits, began, 0);
        for (const Look &look : c.looks)
            EXPECT_EQ(deadline.look(began + milliseconds(look.atMs), look.reading), look.expected) << look.atMs << " ms";
    }
}

TEST(StopDeadline, LooksOftenEnoughToSeeAStallSoonAfterTheLimitAndNeverLooksPastIt)
{
    const auto began = StopDeadline::Clock::time_point() + hours(1);
    StopDeadline deadline(kLimits, began, 0);
    EXPECT_EQ(deadline.nextLook(began), began + milliseconds(700));
    // Close to the limit the next look is the limit itself.
    EXPECT_EQ(deadline.nextLook(began + milliseconds(2500)), began + milliseconds(2800));
    // Progress moves the limit on.
    ASSERT_EQ(deadline.look(began + milliseconds(2500), 1), Verdict::going);
    EXPECT_EQ(deadline.nextLook(began + milliseconds(5000)), began + milliseconds(5300));
    // Close to the ceiling, the ceiling.
    ASSERT_EQ(deadline.look(began + milliseconds(59900), 2), Verdict::going);
    EXPECT_EQ(deadline.nextLook(began + milliseconds(59900)), began + milliseconds(60000));
}
