#include "ui/widgets/IdList.h"

#include "model/records/HTTPHeader.h"

#include <gtest/gtest.h>

using namespace quillpane;

// Entries are found by id whatever their position; a gone id reads as a placeholder and
// writes to it are dropped.
TEST(IdListTest, ReadWriteAndRemoveById)
{
    const HTTPHeader a { Uuid::random(), "X-A", "1" };
    const HTTPHeader twin { Uuid::random(), "X-A", "1" }; // equal apart from its id
    std::vector<HTTPHeader> list;
    idList::append(list, a);
    idList::append(list, twin);

    EXPECT_TRUE(idList::remove(list, twin.id));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, a.id);

    HTTPHeader edited = idList::read(list, a.id);
    edited.value = "2";
    EXPECT_TRUE(idList::replace(list, edited));
    EXPECT_EQ(list[0].value, "2");

    const HTTPHeader gone = idList::read(list, twin.id);
    EXPECT_EQ(gone.id, twin.id);
    EXPECT_EQ(gone.key, "");
    EXPECT_FALSE(idList::replace(list, HTTPHeader { twin.id, "X-B", "3" }));
    EXPECT_FALSE(idList::remove(list, twin.id));
    EXPECT_EQ(list, std::vector<HTTPHeader> { edited });
}
