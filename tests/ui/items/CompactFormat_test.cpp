/*
 * Checks the compact number formatters (integer, double and format-string driven) against fixed
 * tables of expected text. Each table is a list of value/text pairs run in a loop. The value's
 * `<<` output names the failing row. The suite is parameterised by a process locale: SetUp
 * switches the whole process to it and TearDown puts back "C". The expected strings are identical
 * in both locales, so they pin a dot separator even where the locale's own separator is a comma.
 */
#include "ui/items/CompactFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

using namespace quillpane;

namespace {

// Every case runs under C and under a locale whose decimal separator is a comma.
class CompactFormat : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // ASSERT rather than EXPECT: if the locale cannot be set, the case stops here instead of
        // passing under the wrong locale.
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << GetParam() << " cannot be set (tools/deps generates it)";
    }
    // Restores "C" so later suites in the same process never inherit the comma locale.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(CompactFormat, Int)
{
    // Below 1000 in magnitude the integer prints whole. From 1000 it gets one decimal and a K or M
    // suffix. The suffix is chosen before rounding, so 999'950 rounds up to "1000.0K" and is not
    // promoted to M. Nothing goes beyond M, so 5'000'000'000 gives "5000.0M". The int64 minimum is
    // expected without overflow as "-9223372036854.8M".
    const struct
    {
        std::int64_t value;
        const char *text;
    } cases[] = {
        { 0, "0" },
        { 999, "999" },
        { -999, "-999" },
        { 1'234, "1.2K" },
        { -4'200, "-4.2K" },
        { 999'999, "1000.0K" },
        { 999'950, "1000.0K" },
        { 1'000, "1.0K" },
        { 1'000'000, "1.0M" },
        { 2'500'000, "2.5M" },
        { -2'500'000, "-2.5M" },
        { 5'000'000'000, "5000.0M" },
        { std::numeric_limits<std::int64_t>::min(), "-9223372036854.8M" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCompactInt(c.value), c.text) << c.value;
}

TEST_P(CompactFormat, Double)
{
    // Doubles below 1000 keep at most one decimal, and whole numbers print none, so 12 gives "12"
    // and -0.0 gives "-0". 999.96 rounds to "1000.0" without a suffix. Infinities still take the M
    // suffix. NaN prints "nan" whatever its sign.
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        { 12, "12" },
        { 12.34, "12.3" },
        { -0.5, "-0.5" },
        { 1'500, "1.5K" },
        { 3'200'000, "3.2M" },
        { 999.96, "1000.0" },
        { 1e9, "1000.0M" },
        { -0.0, "-0" },
        { inf, "infM" },
        { -inf, "-infM" },
        { 0.05, "0.1" },
        { -1'234, "-1.2K" },
        { std::numeric_limits<double>::quiet_NaN(), "nan" },
        { -std::numeric_limits<double>::quiet_NaN(), "nan" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCompactDouble(c.value), c.text) << c.value;
}

TEST_P(CompactFormat, Value)
{
    // The "currency" and "percent" prefixes are case-sensitive, as is "cents". The currency code
    // is not, so usd and USD both give "$". "cents" divides by 100, so 1'999 gives 19.99, shown as
    // "$20.0". An empty code ("currency:") gives "$". Yet "currency::cents" expects neither a
    // symbol nor the division. "percent" scales a fraction by 100, while "percent:decimal" takes
    // the value as already a percentage.
    const struct
    {
        double value;
        std::optional<std::string> format;
        const char *text;
    } cases[] = {
        { 1'500, std::nullopt, "1.5K" },
        { 1'500, "currency:usd", "$1.5K" },
        { 1'999, "currency:USD:cents", "$20.0" },
        { 1'999, "currency:EUR:Cents", "€2.0K" },
        { 1'999, "currency:EUR:cents", "€20.0" },
        { 12, "currency:", "$12" },
        { 1'999, "currency::cents", "2.0K" },
        { 12, "currency:CHF", "12" },
        { -40, "currency:USD", "$-40" },
        { 3, "currency:gbp:cents:extra", "£0.0" },
        { 3'000, "currency:jpy", "¥3.0K" },
        { 3'000, "currency:CNY", "¥3.0K" },
        { 12, "Currency:USD", "12" },
        { 0.25, "percent", "25%" },
        { 25, "percent:decimal", "25%" },
        { 0.125, "percent", "12%" }, // printf rounds the exact tie 12.5 to even
        { 0.25, "Percent", "0.2" },
        { 0.25, "percent:", "0.2" },
        { 1'234'567, "number:compact", "1.2M" },
        { 1'234, "number", "1.2K" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCompactValue(c.value, c.format), c.text)
            << c.value << " " << c.format.value_or("(none)");
}

// Gtest parameter names may hold only letters, digits and underscores. The generator therefore
// maps "C" to "C" and any other locale to "de_DE".
INSTANTIATE_TEST_SUITE_P(ProcessLocales, CompactFormat, testing::Values("C", "de_DE.UTF-8"),
                         [](const auto &info) { return std::string(info.param[0] == 'C' ? "C" : "de_DE"); });

} // namespace
