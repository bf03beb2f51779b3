/*
 * Keeps the fixed picker data for each ValueFormat in one table indexed by the enumerator's value,
 * and answers every lookup from it: raw text, label, example and category. Reading a raw value
 * scans the table for an exact match, and the JSON reader hands a miss to json::fail with the text
 * quoted. The grouped view rebuilds the picker's sections from the categories in a fixed order.
 */
#include "model/ValueFormat.h"

#include "model/Json.h"

namespace quillpane {

namespace {

// One picker row: raw is the stored text, and the other fields are what the picker shows.
struct FormatInfo
{
    ValueFormat format;
    std::string_view raw;
    std::string_view label;
    std::string_view example;
    std::string_view category;
};

// Rows must stay in enumerator order, because info reads a row by the enumerator's integer value.
// A new format needs a row at the matching place and a larger kValueFormatCount.
constexpr std::array<FormatInfo, kValueFormatCount> kFormats { {
    { ValueFormat::none, "", "None", "1234", "None" },
    { ValueFormat::number, "number", "Number", "1234 → 1,234", "Numbers" },
    { ValueFormat::numberCompact, "number:compact", "Number (compact)", "1234567 → 1.2M", "Numbers" },
    { ValueFormat::currencyUSD, "currency:USD", "USD ($)", "1234 → $1,234.00", "Currency" },
    { ValueFormat::currencyUSDCents, "currency:USD:cents", "USD (from cents)", "12345 → $123.45",
      "Currency" },
    { ValueFormat::currencyEUR, "currency:EUR", "EUR (€)", "1234 → €1,234.00", "Currency" },
    { ValueFormat::currencyEURCents, "currency:EUR:cents", "EUR (from cents)", "12345 → €123.45",
      "Currency" },
    { ValueFormat::currencyGBP, "currency:GBP", "GBP (£)", "1234 → £1,234.00", "Currency" },
    { ValueFormat::currencyGBPCents, "currency:GBP:cents", "GBP (from cents)", "12345 → £123.45",
      "Currency" },
    { ValueFormat::currencyJPY, "currency:JPY", "JPY (¥)", "1234 → ¥1,234", "Currency" },
    { ValueFormat::currencyCAD, "currency:CAD", "CAD ($)", "1234 → CA$1,234.00", "Currency" },
    { ValueFormat::currencyCADCents, "currency:CAD:cents", "CAD (from cents)", "12345 → CA$123.45",
      "Currency" },
    { ValueFormat::currencyAUD, "currency:AUD", "AUD ($)", "1234 → A$1,234.00", "Currency" },
    { ValueFormat::currencyAUDCents, "currency:AUD:cents", "AUD (from cents)", "12345 → A$123.45",
      "Currency" },
    { ValueFormat::percent, "percent", "Percent", "0.12 → 12%", "Percentage" },
    { ValueFormat::percentDecimal, "percent:decimal", "Percent (0-1 → %)", "12 → 12%", "Percentage" },
} };

// Built at compile time from kFormats, so allValueFormats lists formats in picker order without a
// second list to keep in step.
constexpr std::array<ValueFormat, kValueFormatCount> kAll = [] {
    std::array<ValueFormat, kValueFormatCount> all {};
    for (std::size_t i = 0; i < kFormats.size(); ++i)
        all[i] = kFormats[i].format;
    return all;
}();

// A value outside the table, such as one cast from an unchecked integer, gets the none row rather
// than a read past the end.
const FormatInfo &info(ValueFormat format)
{
    const auto index = static_cast<std::size_t>(format);
    return index < kFormats.size() ? kFormats[index] : kFormats[0];
}

} // namespace

const std::array<ValueFormat, kValueFormatCount> &allValueFormats()
{
    return kAll;
}

std::string_view rawValue(ValueFormat format)
{
    return info(format).raw;
}

std::optional<ValueFormat> valueFormatFromRawValue(std::string_view text)
{
    // Linear and case-sensitive: the empty text matches none, and "Number" gives nullopt.
    for (const auto &f : kFormats)
        if (f.raw == text)
            return f.format;
    return std::nullopt;
}

std::string_view displayName(ValueFormat format)
{
    return info(format).label;
}

std::string_view example(ValueFormat format)
{
    return info(format).example;
}

std::string_view category(ValueFormat format)
{
    return info(format).category;
}

std::vector<std::pair<std::string, std::vector<ValueFormat>>> valueFormatsGroupedByCategory()
{
    std::vector<std::pair<std::string, std::vector<ValueFormat>>> sections;
    // Sections follow this list, not table order. A category left out of the list would drop its
    // formats, and a category with no formats gets no section.
    for (std::string_view name : { "None", "Numbers", "Currency", "Percentage" }) {
        std::vector<ValueFormat> formats;
        for (auto f : kAll)
            if (category(f) == name)
                formats.push_back(f);
        if (!formats.empty())
            sections.emplace_back(std::string(name), std::move(formats));
    }
    return sections;
}

Json toJson(ValueFormat format)
{
    return Json(std::string(rawValue(format)));
}

ValueFormat valueFormatFromJson(const Json &json, const std::string &path)
{
    const std::string text = json::asString(json, path);
    if (auto f = valueFormatFromRawValue(text))
        return *f;
    json::fail(path, "unknown ValueFormat value \"" + text + "\"");
}

} // namespace quillpane
