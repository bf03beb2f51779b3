/*
 * Checks Uuid parsing, text output and random generation, then the saturating conversions and sums
 * in numeric. Parsing accepts only the 36-character hyphen-grouped hex form, in either case, and
 * toString always writes upper case, so parsing the written text gives back an equal value. The
 * numeric cases pin clamping at the integer limits, NaN mapping to zero and truncation toward zero
 * inside the range.
 */
#include "model/Numeric.h"
#include "model/Uuid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace quillpane;

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase)
{
    auto lower = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    auto upper = Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    // Both must parse before they are dereferenced below, so a failure stops the test here.
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsAnythingButTheGroupedForm)
{
    // Each string breaks one rule of the 8-4-4-4-12 form: length, hyphen place, hex digits, or
    // extra characters around it.
    for (const char *bad : {
             "",
             "0f8fad5b-d9cb-469f-a165-70867728950", // 35 characters
             "0f8fad5b-d9cb-469f-a165-70867728950e0", // 37
             "0f8fad5bd9cb-469f-a165-70867728950e0", // hyphen missing
             "0f8fad5b-d9cb-469f-a16570867728950e-", // hyphen moved
             "0f8fad5b-d9cb-469f-a165-70867728950g", // not hex
             " 0f8fad5b-d9cb-469f-a165-70867728950", // leading space
             "{0f8fad5b-d9cb-469f-a165-70867728950e}",
         })
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Uuid, RandomIsVersion4AndDistinct)
{
    std::set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        const Uuid u = Uuid::random();
        const std::string s = u.toString();
        // Index 14 starts the third group, which holds the version; index 19 starts the fourth,
        // whose top bits carry the RFC 4122 variant, so that digit is 8, 9, A or B.
        EXPECT_EQ(s[14], '4');
        EXPECT_NE(std::string("89AB").find(s[19]), std::string::npos) << s;
        EXPECT_EQ(Uuid::parse(s), u);
        seen.insert(u);
    }
    // 200 distinct set entries mean no repeat in 200 draws.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Numeric, SaturatingCastNeverOverflows)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case
    {
        double in;
        std::int64_t out;
    };
    // 2^63 is already past the int64 maximum and clamps, while -2^63 is exactly min; in range, 3.9
    // gives 3 and -3.9 gives -3.
    const Case cases[] = {
        { std::nan(""), 0 },
        { INFINITY, max },
        { -INFINITY, min },
        { 1e300, max },
        { -1e300, min },
        { 9223372036854775808.0, max }, // 2^63
        { -9223372036854775808.0, min },
        { 9223372036854774784.0, 9223372036854774784 }, // largest double below 2^63
        { 3.9, 3 },
        { -3.9, -3 },
        { 0.0, 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(numeric::saturatingInt64(c.in), c.out) << c.in;
    EXPECT_EQ(numeric::saturatingCast<int>(1e10), std::numeric_limits<int>::max());
    EXPECT_EQ(numeric::saturatingCast<int>(-2147483648.0), std::numeric_limits<int>::min());
    // Any negative value clamps to 0 for an unsigned target.
    EXPECT_EQ(numeric::saturatingCast<std::uint32_t>(-5.0), 0u);
    EXPECT_EQ(numeric::saturatingCast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
}

TEST(Numeric, SaturatingAddClampsInsteadOfWrapping)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case
    {
        std::int64_t a, b, sum;
    };
    const Case cases[] = {
        { 2, 3, 5 }, { max, 1, max }, { max - 1, 1, max }, { max, max, max },
        { min, -1, min }, { min, max, -1 }, { -5, 3, -2 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(numeric::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    // 4e9 + 4e8 = 4.4e9 is past the uint32 maximum of 4294967295 and clamps to it rather than
    // wrapping.
    EXPECT_EQ(numeric::saturatingAdd<std::uint32_t>(4'000'000'000u, 400'000'000u),
              std::numeric_limits<std::uint32_t>::max());
}
