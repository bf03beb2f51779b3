#include "agents/RequestIndex.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// Logs ranked by number: a lower number comes first in listing order.
struct Fixture
{
    UsageTotals totals;
    RequestIndex index { totals, [](std::uint32_t a, std::uint32_t b) { return a < b; } };
    UsageTotals::Bucket bucket = totals.bucket(UsageTotals::kUndated, "m");

    TokenCounts tokens(std::int64_t input) const { return TokenCounts { { input, 0, 0, 0 } }; }
    std::int64_t input() const
    {
        const ModelUsage usage = totals.modelUsage([](std::string_view, const AgentUsageStats &) { return 0.0; });
        return usage.empty() ? 0 : usage.at("m").inputTokens;
    }
};

} // namespace

// The line of the first log in listing order counts for its id, whatever order the logs come
// and go in; ids past the packed length behave the same.
TEST(RequestIndex, TheFirstLogInListingOrderWinsAsLogsComeAndGo)
{
    for (const std::string &id : { std::string("req_011CRz4Hc5ZxzMh6Y3mHJa6x"), std::string(80, 'x') }) {
        SCOPED_TRACE(id.size());
        Fixture f;
        const auto three = f.index.add(id, 3, f.bucket, f.tokens(300));
        EXPECT_EQ(f.input(), 300);
        EXPECT_EQ(f.index.add(id, 3, f.bucket, f.tokens(1)), RequestIndex::kNone); // later line, same log
        const auto one = f.index.add(id, 1, f.bucket, f.tokens(100));
        const auto two = f.index.add(id, 2, f.bucket, f.tokens(200));
        EXPECT_EQ(f.input(), 100);
        f.index.add(id + "b", 5, f.bucket, f.tokens(5));
        EXPECT_EQ(f.input(), 105);
        f.index.remove(one);
        EXPECT_EQ(f.input(), 205);
        f.index.remove(three);
        EXPECT_EQ(f.input(), 205);
        f.index.remove(two);
        EXPECT_EQ(f.input(), 5);
        EXPECT_EQ(f.index.size(), 1u);
    }
}

// Many ids, removed again in another order: the table keeps finding every one that is left.
TEST(RequestIndex, KeepsFindingIdsAcrossGrowthAndRemoval)
{
    Fixture f;
    std::vector<RequestIndex::Entry> entries;
    for (int i = 0; i < 5000; ++i)
        entries.push_back(f.index.add("r" + std::to_string(i), 1, f.bucket, f.tokens(1)));
    EXPECT_EQ(f.input(), 5000);
    for (int i = 0; i < 5000; i += 2)
        f.index.remove(entries[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f.input(), 2500);
    // Every odd id is still held: a second line of it in the same log is refused.
    for (int i = 1; i < 5000; i += 2)
        ASSERT_EQ(f.index.add("r" + std::to_string(i), 1, f.bucket, f.tokens(7)), RequestIndex::kNone) << i;
    // Every even one is gone and can be held again.
    for (int i = 0; i < 5000; i += 2)
        ASSERT_NE(f.index.add("r" + std::to_string(i), 1, f.bucket, f.tokens(1)), RequestIndex::kNone) << i;
    EXPECT_EQ(f.input(), 5000);
}
