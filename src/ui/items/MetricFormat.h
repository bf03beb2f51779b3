#pragma once

// The number texts of the metric delta view, which has a small format language of its own:
// "currency:CODE[:cents]", "percent", "percent:decimal", "number:compact", else a plain
// decimal. Apart from the tile's compact texts (CompactFormat.h) and the model's value texts
// (ValueText.h): they differ below 1,000, in their currency table and in the space after an
// unknown code. Amounts and plain decimals follow the given locale; the percent and compact
// texts are printf-style and ignore every locale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// `locale` is an ICU locale id ("en_US", "de_DE"), as ValueTextContext carries it.
std::string formatMetricValue(double value, const std::optional<std::string> &format,
                              const std::string &locale);
// "$", "€", "£", "¥", "CA$", "A$" for their codes in any letter case; any other code as
// written followed by one space ("chf ").
std::string currencySymbol(std::string_view code);
// "1.5K", "-2.5M", "3.2B", "1000" below 1,000; the tier is chosen before rounding (999,999
// gives "1000.0K").
std::string formatCompactNumber(double value);
// Each value scaled to 0...1 between the smallest and the largest; all 0.5 when they are equal.
std::vector<double> normalizedData(const std::vector<double> &values);

} // namespace quillpane
