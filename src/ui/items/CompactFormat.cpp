/*
 * Turns numbers into short tile texts. A count below a thousand prints as it is, from a thousand
 * it gets one decimal and K, and from a million one decimal and M. For a format string the text
 * also gets a currency symbol in front or a percent sign after it. formatCompactValue reads the
 * format and passes the number on to formatCompactDouble, and every decimal text goes through
 * fixed, so NaN prints the same whatever its sign.
 */
#include "ui/items/CompactFormat.h"

#include "model/Text.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace quillpane {

namespace {

// The sign of a NaN is dropped, as it carries no meaning here.
std::string fixed(double value, int digits)
{
    return std::isnan(value) ? std::string("nan") : text::fixedDouble(value, digits);
}

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

std::string symbolForCode(std::string_view code)
{
    const std::string upper = upperAscii(code);
    // Matching is done on the upper-cased code, so "eur" and "EUR" both give "€"; an unknown code
    // gives an empty prefix.
    if (upper == "USD")
        return "$";
    if (upper == "EUR")
        return "€";
    if (upper == "GBP")
        return "£";
    if (upper == "JPY" || upper == "CNY")
        return "¥";
    return {};
}

} // namespace

std::string formatCompactInt(std::int64_t value)
{
    // The most negative value has no magnitude of its own width; unsigned arithmetic gives it.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    // The thresholds test the magnitude but divide the signed value: -2500000 gives "-2.5M", 1500
    // gives "1.5K" and 999 prints as "999".
    if (magnitude >= 1'000'000)
        return fixed(double(value) / 1'000'000.0, 1) + "M";
    if (magnitude < 1'000)
        return std::to_string(value);
    return fixed(double(value) / 1'000.0, 1) + "K";
}

std::string formatCompactDouble(double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude >= 1'000'000)
        return fixed(value / 1'000'000, 1) + "M";
    if (magnitude >= 1'000)
        return fixed(value / 1'000, 1) + "K";
    // NaN differs from its floor, so it takes the one-decimal branch.
    return fixed(value, magnitude != std::floor(magnitude) ? 1 : 0);
}

std::string formatCompactValue(double value, const std::optional<std::string> &format)
{
    if (!format)
        return formatCompactDouble(value);
    const std::string &f = *format;
    if (f.starts_with("currency:")) {
        // Empty segments are dropped, so "currency:EUR:cents" gives the pieces currency, EUR and
        // cents; the code is the second piece, "USD" when it is absent, and "cents" counts only as
        // the third.
        std::vector<std::string_view> pieces;
        std::string_view rest = f;
        while (true) {
            const auto colon = rest.find(':');
            const std::string_view piece = rest.substr(0, colon);
            if (!piece.empty())
                pieces.push_back(piece);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
        const std::string_view code = pieces.size() > 1 ? pieces[1] : std::string_view("USD");
        if (pieces.size() > 2 && pieces[2] == "cents")
            value /= 100;
        return symbolForCode(code) + formatCompactDouble(value);
    }
    if (f == "percent")
        return fixed(value * 100, 0) + "%";
    if (f == "percent:decimal")
        return fixed(value, 0) + "%";
    return formatCompactDouble(value);
}

} // namespace quillpane
