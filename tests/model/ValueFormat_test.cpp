/*
 * Checks the fixed set of named value formats: their grouping into picker sections, their raw
 * strings, labels and examples, and that near-miss format texts match no named format. Flattening
 * the sections in order must give allValueFormats exactly, so grouping may neither reorder nor
 * drop a format.
 */
#include "model/Json.h"
#include "model/ValueFormat.h"

#include <gtest/gtest.h>

#include <set>

using namespace quillpane;

TEST(ValueFormat, GroupedByCategoryInPickerOrder)
{
    const auto sections = valueFormatsGroupedByCategory();
    // Four sections of 1, 2, 11 and 2 formats, 16 in all.
    ASSERT_EQ(sections.size(), 4u);
    const std::pair<const char *, std::size_t> expected[] = {
        { "None", 1 }, { "Numbers", 2 }, { "Currency", 11 }, { "Percentage", 2 }
    };
    std::vector<ValueFormat> flattened;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sections[i].first, expected[i].first);
        EXPECT_EQ(sections[i].second.size(), expected[i].second);
        flattened.insert(flattened.end(), sections[i].second.begin(), sections[i].second.end());
    }
    // With both ranges given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(
        std::equal(flattened.begin(), flattened.end(), allValueFormats().begin(), allValueFormats().end()));
}

TEST(ValueFormat, RawValuesLabelsAndExamples)
{
    std::set<std::string_view> raws;
    for (auto f : allValueFormats()) {
        raws.insert(rawValue(f));
        EXPECT_EQ(valueFormatFromRawValue(rawValue(f)), f);
        EXPECT_EQ(valueFormatFromJson(toJson(f)), f);
        EXPECT_FALSE(displayName(f).empty());
    }
    // Distinct raw values mean the raw string alone identifies its format.
    EXPECT_EQ(raws.size(), kValueFormatCount);

    EXPECT_EQ(rawValue(ValueFormat::none), "");
    EXPECT_EQ(valueFormatFromRawValue(""), ValueFormat::none);
    EXPECT_EQ(toJson(ValueFormat::none), Json(""));
    EXPECT_EQ(rawValue(ValueFormat::currencyUSDCents), "currency:USD:cents");
    EXPECT_EQ(displayName(ValueFormat::percentDecimal), "Percent (0-1 → %)");
    EXPECT_EQ(example(ValueFormat::currencyCADCents), "12345 → CA$123.45");
    EXPECT_EQ(example(ValueFormat::currencyJPY), "1234 → ¥1,234");
    EXPECT_EQ(category(ValueFormat::numberCompact), "Numbers");
}

TEST(ValueFormat, OtherFormatTextsAreNotNamedFormats)
{
    // Some of these, such as number_compact, still work as format texts for formattedValue, but
    // none is the exact raw value of a named format; lookup is case- and space-sensitive.
    for (const char *text : { "number_compact", "percent_decimal", "currency_cents:EUR", "currency:JPY:cents",
                              "Number", " number", "currency:usd" }) {
        EXPECT_EQ(valueFormatFromRawValue(text), std::nullopt) << text;
        EXPECT_THROW(valueFormatFromJson(Json(text)), DecodeError) << text;
    }
    // A non-string JSON value is a decode error too.
    EXPECT_THROW(valueFormatFromJson(Json(1)), DecodeError);
}
