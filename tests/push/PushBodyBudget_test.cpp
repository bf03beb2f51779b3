#include "push/PushBodyBudget.h"

#include "fakes/FakeScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

// Bodies take their share while it fits. One that does not fit waits; one that fits in the room
// left goes ahead of it, until the waiting one has let the whole limit pass it.
TEST(PushBodyBudget, ABodyThatFitsGoesAheadOfWaitingOnesUpToTheLimit)
{
    PushBodyBudget budget(100);
    std::vector<std::string> admitted;
    const auto waiter = [&](std::string name) { return [&admitted, name] { admitted.push_back(name); }; };

    EXPECT_TRUE(budget.tryTake(60));
    EXPECT_FALSE(budget.tryTake(50));
    budget.wait(50, waiter("a"));
    EXPECT_TRUE(budget.tryTake(30)) << "fits in the room left: not held behind a"; // a let 30 pass
    budget.wait(20, waiter("b")); // 10 left: waits too
    budget.give(30);
    EXPECT_EQ(admitted, std::vector<std::string> { "b" }) << "b fits, a does not"; // a let 50 pass
    budget.give(20);
    EXPECT_TRUE(budget.tryTake(40)); // a let 90 pass
    budget.give(40);
    EXPECT_FALSE(budget.tryTake(20)) << "a has let the whole limit pass it";
    const auto c = budget.wait(20, waiter("c"));
    EXPECT_EQ(budget.used(), 60u);
    EXPECT_EQ(budget.waiting(), 2u);
    budget.give(60);
    EXPECT_EQ(admitted, (std::vector<std::string> { "b", "a", "c" }));
    EXPECT_EQ(budget.used(), 70u);
    budget.cancel(c); // long admitted: nothing happens
    EXPECT_EQ(budget.used(), 70u);

    // A waiter that leaves is never admitted.
    admitted.clear();
    budget.give(70);
    EXPECT_TRUE(budget.tryTake(90));
    const auto d = budget.wait(40, waiter("d"));
    budget.wait(30, waiter("e"));
    budget.cancel(d);
    budget.give(90);
    EXPECT_EQ(admitted, std::vector<std::string> { "e" });

    // A body larger than the whole budget gets its turn alone, once what passes it is spent; a
    // larger limit lets waiting ones in at once.
    admitted.clear();
    budget.wait(500, waiter("huge"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(budget.tryTake(10));
        budget.give(10);
    }
    EXPECT_FALSE(budget.tryTake(10));
    EXPECT_TRUE(admitted.empty());
    budget.give(30);
    EXPECT_EQ(admitted, std::vector<std::string> { "huge" });
    budget.wait(50, waiter("f"));
    EXPECT_EQ(admitted.size(), 1u);
    budget.setLimit(1000);
    EXPECT_EQ(admitted.back(), "f");
    EXPECT_EQ(budget.used(), 550u);
    EXPECT_EQ(budget.waiting(), 0u);
}

// While bodies wait for room, a watched body that sends nothing for kStallChecks checks in a row
// loses its share; one that keeps sending keeps it, and nobody is taken back while nobody waits.
TEST(PushBodyBudget, AStalledBodyLosesItsShareWhileOthersWait)
{
    FakeScheduler scheduler;
    PushBodyBudget budget(100);
    budget.setScheduler(&scheduler);
    std::vector<std::string> events;
    ASSERT_TRUE(budget.tryTake(50));
    budget.watch([&] {
        events.push_back("silent reclaimed");
        budget.give(50);
    });
    ASSERT_TRUE(budget.tryTake(50));
    const auto steady = budget.watch([&] { events.push_back("steady reclaimed"); });
    const auto checksFor = [&](int checks, bool steadySends) {
        for (int i = 0; i < checks; ++i) {
            if (steadySends)
                budget.progressed(steady);
            scheduler.advance(PushBodyBudget::kStallCheck);
        }
    };

    checksFor(3 * PushBodyBudget::kStallChecks, false);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nobody waits: nothing is checked";
    budget.wait(40, [&] { events.push_back("waiter admitted"); });
    checksFor(PushBodyBudget::kStallChecks - 1, true);
    EXPECT_TRUE(events.empty()) << "silence counts from when others began to wait";
    checksFor(1, true);
    EXPECT_EQ(events, (std::vector<std::string> { "silent reclaimed", "waiter admitted" }));
    EXPECT_EQ(budget.used(), 90u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A body that came whole is no longer watched.
    budget.unwatch(steady);
    budget.wait(50, [&] { events.push_back("second waiter admitted"); });
    checksFor(3 * PushBodyBudget::kStallChecks, false);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    budget.setScheduler(nullptr);
}
