#pragma once

#include "model/JsonFwd.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane {

// The named number formats of the format picker, in picker order. The raw value is the
// format text that items carry; an item's own format may hold further forms that only
// value formatting understands.
enum class ValueFormat {
    none,
    number,
    numberCompact,
    currencyUSD,
    currencyUSDCents,
    currencyEUR,
    currencyEURCents,
    currencyGBP,
    currencyGBPCents,
    currencyJPY,
    currencyCAD,
    currencyCADCents,
    currencyAUD,
    currencyAUDCents,
    percent,
    percentDecimal,
};

inline constexpr std::size_t kValueFormatCount = 16;

const std::array<ValueFormat, kValueFormatCount> &allValueFormats();

// "" for none, "number", "currency:USD:cents", ...
std::string_view rawValue(ValueFormat format);
// Exact match of the 16 raw values (the empty text gives none); anything else nullopt.
std::optional<ValueFormat> valueFormatFromRawValue(std::string_view text);

// Picker label, example and category: fixed texts, independent of the user's locale.
std::string_view displayName(ValueFormat format);
std::string_view example(ValueFormat format);
// "None", "Numbers", "Currency" or "Percentage".
std::string_view category(ValueFormat format);

// One (category, formats) section per non-empty category, in picker order.
std::vector<std::pair<std::string, std::vector<ValueFormat>>> valueFormatsGroupedByCategory();

// JSON: the raw value as a string; any other text fails the read.
Json toJson(ValueFormat format);
ValueFormat valueFormatFromJson(const Json &json, const std::string &path = {});

} // namespace quillpane
