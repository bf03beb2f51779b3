#include "push/PushBodyBudget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;

// Bodies take their share while it fits; past it they wait in order, and a body that waits
// is not passed over by a later one that would fit.
TEST(PushBodyBudget, TakesWhatFitsAndLetsWaitingBodiesInInOrder)
{
    PushBodyBudget budget(100);
    std::vector<std::string> admitted;
    const auto waiter = [&](std::string name) { return [&admitted, name] { admitted.push_back(name); }; };

    EXPECT_TRUE(budget.tryTake(60));
    EXPECT_FALSE(budget.tryTake(50));
    budget.wait(50, waiter("a"));
    const auto b = budget.wait(30, waiter("b"));
    budget.wait(20, waiter("c"));
    EXPECT_FALSE(budget.tryTake(10)) << "fits, but would pass the waiting ones";
    EXPECT_EQ(budget.used(), 60u);
    EXPECT_TRUE(admitted.empty());

    budget.give(60);
    EXPECT_EQ(admitted, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(budget.used(), 100u);

    // A waiter that leaves is never admitted; its place goes to the next.
    admitted.clear();
    budget.give(100);
    EXPECT_TRUE(budget.tryTake(90));
    const auto d = budget.wait(40, waiter("d"));
    budget.wait(5, waiter("e"));
    budget.cancel(d);
    EXPECT_EQ(admitted, std::vector<std::string> { "e" });
    budget.cancel(b); // long admitted: nothing happens
    EXPECT_EQ(budget.used(), 95u);

    // A body larger than the whole budget gets its turn alone; a larger limit lets waiting
    // ones in at once.
    admitted.clear();
    budget.wait(500, waiter("huge"));
    budget.give(95);
    EXPECT_EQ(admitted, std::vector<std::string> { "huge" });
    budget.wait(50, waiter("f"));
    EXPECT_EQ(admitted.size(), 1u);
    budget.setLimit(1000);
    EXPECT_EQ(admitted.back(), "f");
    EXPECT_EQ(budget.used(), 550u);
    EXPECT_EQ(budget.waiting(), 0u);
}
