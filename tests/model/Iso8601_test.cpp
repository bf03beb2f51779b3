/*
 * Checks that iso8601::format writes UTC with whole seconds and a Z suffix. It checks that
 * iso8601::parse accepts only a full date-time with a zone, and that its Fraction argument decides
 * whether a decimal fraction of a second is refused, allowed or required. An instant that
 * system_clock::time_point cannot hold comes back as nullopt rather than a wrapped value.
 */
#include "model/Iso8601.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

TEST(Iso8601, FormatsUtcWholeSeconds)
{
    // The 999 ms are dropped, not rounded up, because format writes only whole seconds.
    const auto when = system_clock::time_point(seconds(1704067200) + milliseconds(999));
    EXPECT_EQ(iso8601::format(when), "2024-01-01T00:00:00Z");
    // 2000 is divisible by 400, so February 29 exists that year and must be printed as a real
    // date.
    EXPECT_EQ(iso8601::format(system_clock::time_point(seconds(951782400))), "2000-02-29T00:00:00Z");
    EXPECT_EQ(iso8601::format(system_clock::time_point(seconds(1738326896))), "2025-01-31T12:34:56Z");
    EXPECT_EQ(iso8601::format(system_clock::time_point(seconds(946684799))), "1999-12-31T23:59:59Z");
}

TEST(Iso8601, ParsesInternetDateTimes)
{
    const auto base = system_clock::time_point(seconds(1704067200));
    struct Case
    {
        const char *text;
        std::optional<system_clock::time_point> expected;
    };
    // Offsets are subtracted to reach UTC. 02:30 at +02:30 and 23:00 the day before at -01:00 both
    // land on base. A missing zone, a fraction under the default, April 31, hour 24, a space for
    // T, a one-digit month and an empty text are each refused.
    const Case cases[] = {
        { "2024-01-01T00:00:00Z", base },           { "2024-01-01T02:30:00+02:30", base },
        { "2023-12-31T23:00:00-01:00", base },      { "2024-01-01T00:00:00", std::nullopt },
        { "2024-01-01T00:00:00.5Z", std::nullopt }, { "2024-04-31T00:00:00Z", std::nullopt },
        { "2024-01-01T24:00:00Z", std::nullopt },   { "2024-01-01 00:00:00Z", std::nullopt },
        { "2024-1-01T00:00:00Z", std::nullopt },    { "", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(iso8601::parse(c.text), c.expected) << c.text;

    // Formatting and then parsing base plus 5000 hours gives back the same instant, since it has
    // no sub-second part.
    const auto round = iso8601::parse(iso8601::format(base + hours(5000)));
    EXPECT_EQ(round, base + hours(5000));
}

TEST(Iso8601, FractionIsRefusedTakenOrDemanded)
{
    using iso8601::Fraction;
    const auto base = system_clock::time_point(seconds(1704067200));
    struct Case
    {
        const char *text;
        Fraction fraction;
        std::optional<system_clock::time_point> expected;
    };
    // A fraction needs a digit after the dot and a zone after its digits; a comma, a stray letter
    // or a trailing space fails the whole text. The offset still applies: 01:00:00.000000001+01:00
    // is base plus one nanosecond.
    const Case cases[] = {
        { "2024-01-01T00:00:00.5Z", Fraction::Refused, std::nullopt },
        { "2024-01-01T00:00:00.5Z", Fraction::Optional, base + milliseconds(500) },
        { "2024-01-01T00:00:00.125+00:00", Fraction::Required, base + milliseconds(125) },
        { "2024-01-01T00:00:00Z", Fraction::Optional, base },
        { "2024-01-01T00:00:00Z", Fraction::Required, std::nullopt },
        { "2024-01-01T00:00:00.Z", Fraction::Optional, std::nullopt },
        { "2024-01-01T00:00:00.5", Fraction::Optional, std::nullopt },
        { "2024-01-01T00:00:00,5Z", Fraction::Optional, std::nullopt },
        { "2024-01-01T00:00:00.5xZ", Fraction::Optional, std::nullopt },
        { "2024-01-01T01:00:00.000000001+01:00", Fraction::Optional, base + nanoseconds(1) },
        // Digits past nanoseconds are read and dropped.
        { "2024-01-01T00:00:00.1234567899999Z", Fraction::Optional, base + nanoseconds(123456789) },
        { "2024-01-01T00:00:00.5Z ", Fraction::Optional, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(iso8601::parse(c.text, c.fraction), c.expected) << c.text;
}

// The clock counts nanoseconds in 64 bits; a date-time it cannot hold is refused, not wrapped.
TEST(Iso8601, InstantsOutsideTheClocksRangeAreRefused)
{
    using iso8601::Fraction;
    const auto earliest = system_clock::time_point(seconds(-9223372036));
    // The largest clock value with its nanoseconds floored away; the +01:00 case below reaches it
    // as 23:47:16Z.
    const auto lastWholeSecond = system_clock::time_point(floor<seconds>(system_clock::time_point::max()));
    struct Case
    {
        const char *text;
        std::optional<system_clock::time_point> expected;
    };
    const Case cases[] = {
        { "9999-12-31T23:59:59Z", std::nullopt },
        { "0000-01-01T00:00:00Z", std::nullopt },
        { "2262-04-11T23:47:16.854775807Z", system_clock::time_point::max() },
        { "2262-04-11T23:47:16.854775808Z", std::nullopt },
        { "2262-04-11T23:47:17Z", std::nullopt },
        { "2262-04-12T00:47:16+01:00", lastWholeSecond },
        { "1677-09-21T00:12:44Z", earliest },
        { "1677-09-21T00:12:43.9Z", std::nullopt },
        { "1677-09-20T23:12:44-01:00", earliest },
    };
    for (const Case &c : cases)
        EXPECT_EQ(iso8601::parse(c.text, Fraction::Optional), c.expected) << c.text;
}
