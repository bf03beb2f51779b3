#include "model/DecimalFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <vector>

namespace quillpane {

namespace {

namespace icunum = icu::number;

icunum::Precision precisionOf(DecimalDigits digits)
{
    switch (digits) {
    case DecimalDigits::integer:
        return icunum::Precision::integer();
    case DecimalDigits::fixed0:
        return icunum::Precision::fixedFraction(0);
    case DecimalDigits::fixed2:
        return icunum::Precision::fixedFraction(2);
    case DecimalDigits::max2:
        return icunum::Precision::maxFraction(2);
    }
    return icunum::Precision::integer();
}

// Building a formatter costs far more than formatting with one, and the snapshot and the
// views format every number on every push, so each thread keeps the few it has used.
const icunum::LocalizedNumberFormatter &formatterFor(const std::string &locale, DecimalDigits digits)
{
    struct Entry
    {
        std::string locale;
        DecimalDigits digits;
        icunum::LocalizedNumberFormatter formatter;
    };
    thread_local std::vector<Entry> cache;
    for (const Entry &entry : cache)
        if (entry.digits == digits && entry.locale == locale)
            return entry.formatter;
    if (cache.size() >= 16) // a changed user locale leaves old ones behind
        cache.clear();
    cache.push_back({ locale, digits,
                      icunum::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                          .precision(precisionOf(digits))
                          .roundingMode(UNUM_ROUND_HALFEVEN) });
    return cache.back().formatter;
}

} // namespace

std::optional<std::string> decimalText(double value, const std::string &locale, DecimalDigits digits)
{
    UErrorCode status = U_ZERO_ERROR;
    const icunum::FormattedNumber formatted = formatterFor(locale, digits).formatDouble(value, status);
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace quillpane
