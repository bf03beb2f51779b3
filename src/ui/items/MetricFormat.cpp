/*
 * Turns a metric value and an optional format string into display text. formatMetricValue matches
 * the format against its few fixed spellings and sends the value down the currency, percent,
 * compact or plain decimal path, where the currency path reads its code and cents flag from the
 * colon-separated pieces. normalizedData separately rescales a series to 0...1 for the sparkline.
 */
#include "ui/items/MetricFormat.h"

#include "model/DecimalFormat.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

bool isIntegral(double value)
{
    return value - std::trunc(value) == 0.0; // false for NaN and the infinities
}

// Splits on ':' and drops empty pieces, so "currency::eur" yields "currency" and "eur", and the
// code is still found; an empty text yields no pieces.
std::vector<std::string_view> nonEmptyPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(':', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string currencyText(double value, std::string_view format, const std::string &locale)
{
    const std::vector<std::string_view> pieces = nonEmptyPieces(format);
    // "currency:" alone has one piece, so the code falls back to USD.
    const std::string code = pieces.size() < 2 ? std::string("USD") : std::string(pieces[1]);
    // A "cents" third piece means the value is counted in minor units: 12345 becomes 123.45 before
    // formatting.
    if (pieces.size() >= 3 && pieces[2] == "cents")
        value /= 100;
    const std::string symbol = currencySymbol(code);
    // Only JPY drops the decimals; CNY shares the yen sign but keeps two places.
    const DecimalDigits digits = text::toUpper(code) == "JPY" ? DecimalDigits::fixed0 : DecimalDigits::fixed2;
    if (auto amount = decimalText(value, locale, digits))
        return symbol + *amount;
    // When decimalText gives nothing, the amount is printed with two places, JPY included.
    return symbol + text::fixedDouble(value, 2);
}

} // namespace

std::string formatMetricValue(double value, const std::optional<std::string> &format,
                              const std::string &locale)
{
    // A missing format becomes an empty view, so it matches none of the spellings below and takes
    // the plain decimal path.
    const std::string_view f = format ? std::string_view(*format) : std::string_view();
    if (f.starts_with("currency:"))
        return currencyText(value, f, locale);
    // "percent" takes a fraction, so 0.256 gives "26%"; "percent:decimal" takes the value already
    // in percent, so 25.6 gives "26%".
    if (f == "percent")
        return text::fixedDouble(value * 100, 0) + "%";
    if (f == "percent:decimal")
        return text::fixedDouble(value, 0) + "%";
    if (f == "number:compact")
        return formatCompactNumber(value);
    // Whole values get no decimals, others at most two: 12 gives "12", 12.345 gives "12.35" in an
    // English locale.
    return decimalText(value, locale, isIntegral(value) ? DecimalDigits::integer : DecimalDigits::max2)
        .value_or(text::fixedDouble(value, 0));
}

std::string currencySymbol(std::string_view code)
{
    const std::string upper = text::toUpper(code);
    if (upper == "USD")
        return "$";
    if (upper == "EUR")
        return "\u20AC";
    if (upper == "GBP")
        return "\u00A3";
    if (upper == "JPY" || upper == "CNY")
        return "\u00A5";
    if (upper == "CAD")
        return "CA$";
    if (upper == "AUD")
        return "A$";
    return std::string(code) + " ";
}

std::string formatCompactNumber(double value)
{
    // The sign is split off so the tiers compare the magnitude: -2500 gives "-2.5K".
    const std::string sign = value < 0 ? "-" : "";
    const double a = std::fabs(value);
    if (a >= 1e9)
        return sign + text::fixedDouble(a / 1e9, 1) + "B";
    if (a >= 1e6)
        return sign + text::fixedDouble(a / 1e6, 1) + "M";
    if (a >= 1e3)
        return sign + text::fixedDouble(a / 1e3, 1) + "K";
    return sign + text::fixedDouble(a, 0);
}

std::vector<double> normalizedData(const std::vector<double> &values)
{
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double lowest = *low, highest = *high;
    std::vector<double> out;
    out.reserve(values.size());
    // With [2, 4, 6] the span is 4, so the output is [0, 0.5, 1].
    for (double v : values)
        out.push_back(highest > lowest ? (v - lowest) / (highest - lowest) : 0.5);
    return out;
}

} // namespace quillpane
