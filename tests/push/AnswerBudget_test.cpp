#include "push/AnswerBudget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quillpane;

// A layout is let begin only when its bytes fit beside those held, or when nothing is held; the
// laid-out text then counts by its own size until its last holder lets it go, and every giving
// back says there is room.
TEST(AnswerBudget, LayoutsBeginWhenTheyFitAndTextsCountUntilTheirLastHolderGoes)
{
    auto budget = std::make_shared<AnswerBudget>(100);
    int rooms = 0;
    budget->setOnRoom([&rooms] { ++rooms; });

    EXPECT_TRUE(budget->tryTake(150)); // alone, more than the whole bound goes
    EXPECT_FALSE(budget->tryTake(1));
    budget->give(150);
    EXPECT_EQ(rooms, 1);

    ASSERT_TRUE(budget->tryTake(60));
    ResponseBody::Shared first = budget->hold(std::string(70, 'a'), 60); // about what was taken
    EXPECT_EQ(budget->used(), 70u);
    EXPECT_TRUE(budget->tryTake(30));
    EXPECT_FALSE(budget->tryTake(1));
    ResponseBody::Shared second = budget->hold(std::string(10, 'b'), 30); // less: room at once
    EXPECT_EQ(budget->used(), 80u);
    EXPECT_EQ(rooms, 2);

    ResponseBody::Shared alsoFirst = first;
    first.reset();
    EXPECT_EQ(budget->used(), 80u); // one copy, still held
    alsoFirst.reset();
    EXPECT_EQ(budget->used(), 10u);
    EXPECT_EQ(rooms, 3);

    // A text may outlive whoever made the budget: it keeps the budget until it goes.
    budget->setOnRoom({});
    const std::weak_ptr<AnswerBudget> kept = budget;
    budget.reset();
    EXPECT_FALSE(kept.expired());
    second.reset();
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(rooms, 3);
}
