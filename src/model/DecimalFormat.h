#pragma once

// Decimal-style numbers in a given locale (ICU: grouping, the locale's separators, ties to
// even). Every locale-following number text of the program goes through here, so each thread
// builds a formatter once per locale and precision.

#include <optional>
#include <string>

namespace quillpane {

enum class DecimalDigits {
    integer, // no fraction digits
    fixed0, // exactly 0 fraction digits
    fixed2, // exactly 2
    max2, // at most 2
};

// `value` in the ICU locale id `locale` ("en_US", "de_DE"); none when the formatter gives
// nothing.
std::optional<std::string> decimalText(double value, const std::string &locale, DecimalDigits digits);

} // namespace quillpane
