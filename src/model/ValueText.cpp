/*
 * Turns card values into the short strings shown on cards. displayText switches on the value's
 * type and condenses each payload into one line: counts for collections, a clock reading for
 * timers, and a percentage or unit for gauges. plainText keeps numbers free of locale and
 * describes other payloads by type name and JSON. formattedValue applies a card's format text to
 * number values and otherwise defers to displayText. Locale-aware numbers come from decimalText,
 * with a fixed-point fallback whenever it gives no text.
 */
#include "model/ValueText.h"

#include "model/CardData.h"
#include "model/DecimalFormat.h"
#include "model/Json.h"
#include "model/Numeric.h"
#include "model/StageStatus.h"
#include "model/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillpane {

namespace {

// printf("%.<digits>f") without any locale: std::to_chars always writes '.' and no grouping.
std::string fixed(double value, int digits)
{
    return text::fixedDouble(value, digits);
}

// printf("%02d").
std::string twoDigits(std::int64_t n)
{
    // Pads only results of one character: 7 gives "07", 123 stays "123", and -5 is left as it is.
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// True only for finite whole numbers; -0.0 counts as whole.
bool isIntegral(double value)
{
    return value - std::trunc(value) == 0.0; // NaN and the infinities give NaN here
}

std::string counted(std::size_t n, std::string_view singular, std::string_view plural)
{
    // counted(1, " item", " items") gives "1 item", while 0 and 2 take the plural. The suffix
    // carries its own leading space.
    return std::to_string(n) + std::string(n == 1 ? singular : plural);
}

template<typename Range, typename Pred> std::size_t countIf(const Range &range, Pred pred)
{
    return static_cast<std::size_t>(std::count_if(range.begin(), range.end(), pred));
}

std::string joinedNumbers(const std::vector<double> &numbers)
{
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            out += ", ";
        // Always one decimal, whatever the locale: {1, 2.5} gives "1.0, 2.5".
        out += fixed(numbers[i], 1);
    }
    return out;
}

bool isNewline(char32_t c)
{
    // LF, VT, FF and CR (0x0A to 0x0D), NEL and the two Unicode separators, the same breaks that
    // splitLines uses.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string codeText(const CodeData &code)
{
    const std::u32string chars = text::toUtf32(code.source);
    // One more line than there are breaks, so an empty source is "1 line", "a\nb\n" is "3 lines",
    // and CR LF counts as two breaks.
    const std::size_t lines = 1 + countIf(chars, isNewline);
    return counted(lines, " line", " lines");
}

std::string metricDeltaText(const MetricDeltaData &metric, const std::string &locale)
{
    const double current = metric.current;
    std::string currentText =
        decimalText(current, locale, isIntegral(current) ? DecimalDigits::integer : DecimalDigits::max2)
            .value_or(fixed(current, 0));
    double change = 0;
    // An explicit delta wins over previous. With neither, the change is 0 and the text ends in
    // "(+0.0)".
    if (metric.delta)
        change = *metric.delta;
    else if (metric.previous)
        change = current - *metric.previous;
    change += 0.0; // a negative zero would read "+-0.0"
    // A change of zero or more gets a '+', and a negative one carries its own '-'. Current 12 with
    // previous 10.5 ends in "(+1.5)"; with previous 14.5 it ends in "(-2.5)".
    return currentText + " (" + (change < 0 ? "" : "+") + fixed(change, 1) + ")";
}

std::string numberText(double value, const std::string &locale)
{
    // Whole values get no decimals and others get exactly two. The fallback is fixed(value, 2) in
    // both cases, so 3 falls back to "3.00".
    if (isIntegral(value))
        return decimalText(value, locale, DecimalDigits::integer).value_or(fixed(value, 2));
    return decimalText(value, locale, DecimalDigits::fixed2).value_or(fixed(value, 2));
}

std::string currencyText(double value, const std::string &code, bool cents, const std::string &locale)
{
    // Cents are divided first: 12345 with cents becomes 123.45.
    const double amount = cents ? value / 100 : value;
    // Yen alone is written without decimals, in any letter case of its code; the fallback path
    // still writes two.
    const bool noMinorUnits = text::toUpper(code) == "JPY";
    const std::string symbol = currencySymbolForCode(code);
    if (auto digits =
            decimalText(amount, locale, noMinorUnits ? DecimalDigits::fixed0 : DecimalDigits::fixed2))
        return symbol + *digits;
    return symbol + fixed(amount, 2);
}

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // start <= size lets the last piece run to the end. Empty pieces are skipped, so
    // "currency:USD:cents" gives three pieces, "a::b" gives two and an empty text gives none.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

std::string timerText(const TimerData &timer, double now)
{
    const std::string mode = timer.mode.value_or("countdown");
    double seconds = timer.target;
    // countdown counts down to target and elapsed counts up from it. Any other mode, duration
    // included, reads target as a length.
    if (mode == "countdown")
        seconds = timer.target - now;
    else if (mode == "elapsed")
        seconds = now - timer.target;
    // NaN gives 0 and out-of-range values clamp, so any input has a text.
    const std::int64_t s = std::max<std::int64_t>(0, numeric::saturatingInt64(seconds));
    // A countdown past its target was clamped to 0 above. Plain fields are totals, and the OfDay
    // and OfHour fields are what remains below the larger unit. For s = 90061: days 1, hours 25,
    // hoursOfDay 1, minutes 1501, minutesOfHour 1, secs 1.
    const std::int64_t days = s / 86400, hoursOfDay = (s % 86400) / 3600, hours = s / 3600;
    const std::int64_t minutesOfHour = (s % 3600) / 60, minutes = s / 60, secs = s % 60;
    const auto clock = [](std::int64_t h, std::int64_t m, std::int64_t sec) {
        return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(sec);
    };

    const std::string format = timer.format.value_or("auto");
    // For s = 90061 this gives "1d 01:01:01"; under a day it is a plain clock.
    if (format == "days") {
        if (s >= 86400)
            return std::to_string(days) + "d " + clock(hoursOfDay, minutesOfHour, secs);
        return clock(hoursOfDay, minutesOfHour, secs);
    }
    // Hours do not wrap at a day, so 90061 gives "25:01:01".
    if (format == "hh:mm:ss")
        return clock(hours, minutesOfHour, secs);
    // Minutes cap at 99, so 90061 gives "99:01".
    if (format == "mm:ss")
        return twoDigits(std::min<std::int64_t>(minutes, 99)) + ":" + twoDigits(secs);
    // The two largest units, dropping a zero smaller unit: 90061 gives "1d 1h", 3725 gives "1h
    // 2m", 45 gives "0m 45s" and 120 gives "2m".
    if (format == "compact") {
        if (s >= 86400) {
            std::string out = std::to_string(days) + "d";
            if (s % 86400 >= 3600)
                out.append(" ").append(std::to_string(hoursOfDay)).append("h");
            return out;
        }
        if (s >= 3600) {
            std::string out = std::to_string(hours) + "h";
            if (s % 3600 >= 60)
                out.append(" ").append(std::to_string(minutesOfHour)).append("m");
            return out;
        }
        std::string out = std::to_string(minutesOfHour) + "m";
        if (secs != 0)
            out.append(" ").append(std::to_string(secs)).append("s");
        return out;
    }
    // Covers auto and any unknown format: days with a clock from one day up, hh:mm:ss from one
    // hour up, otherwise mm:ss. So 3725 gives "01:02:05" and 45 gives "00:45".
    if (s >= 86400)
        return std::to_string(days) + "d " + clock(hoursOfDay, minutesOfHour, secs);
    if (s >= 3600)
        return clock(hours, minutesOfHour, secs);
    return twoDigits(minutesOfHour) + ":" + twoDigits(secs);
}

std::string gaugeText(const GaugeData &gauge)
{
    // A unit replaces the percentage and min and max are ignored: value 72.4 with unit "°" reads
    // "72°".
    if (gauge.unit)
        return fixed(gauge.value, 0) + *gauge.unit;
    const double max = gauge.max.value_or(100);
    const double min = gauge.min.value_or(0);
    // Gives the position within min..max, which defaults to 0..100. Value 30 with min 20 and max
    // 70 reads "20%"; an empty or inverted range reads "0%".
    const double percent = max - min > 0 ? (gauge.value - min) / (max - min) * 100 : 0;
    return fixed(percent, 0) + "%";
}

std::string compactNumberText(double value)
{
    // Works on the magnitude and then puts the sign back: -1500 gives "-1.5K", 1234567 gives
    // "1.2M" and 12 gives "12". Below a thousand a fraction keeps one decimal, so 999.5 stays
    // "999.5".
    const std::string sign = value < 0 ? "-" : "";
    const double a = std::fabs(value);
    if (a >= 1e9)
        return sign + fixed(a / 1e9, 1) + "B";
    if (a >= 1e6)
        return sign + fixed(a / 1e6, 1) + "M";
    if (a >= 1e3)
        return sign + fixed(a / 1e3, 1) + "K";
    return sign + fixed(a, isIntegral(a) ? 0 : 1);
}

std::string currencySymbolForCode(std::string_view code)
{
    // Case-insensitive lookup. An unknown code comes back unchanged as its own symbol, so "krw"
    // gives "₩" and "CHF" stays "CHF".
    static const std::pair<std::string_view, std::string_view> symbols[] = {
        { "USD", "$" }, { "EUR", "€" },   { "GBP", "£" },  { "JPY", "¥" },   { "CNY", "¥" },  { "KRW", "₩" },
        { "INR", "₹" }, { "RUB", "₽" }, { "BRL", "R$" }, { "CAD", "CA$" }, { "AUD", "A$" },
    };
    const std::string upper = text::toUpper(code);
    for (const auto &[key, symbol] : symbols) {
        if (upper == key)
            return std::string(symbol);
    }
    return std::string(code);
}

std::string displayText(const CardValue &value, const ValueTextContext &context)
{
    switch (value.type()) {
    case CardValueType::text:
        return value.get<CardValueType::text>();
    case CardValueType::message:
        return value.get<CardValueType::message>();
    case CardValueType::status:
        return value.get<CardValueType::status>().label;
    case CardValueType::number:
        return numberText(value.get<CardValueType::number>(), context.locale);
    case CardValueType::array:
        return joinedNumbers(value.get<CardValueType::array>());
    case CardValueType::progress:
        return fixed(value.get<CardValueType::progress>() * 100, 0) + "%";
    case CardValueType::image: {
        const std::string &source = value.get<CardValueType::image>();
        // data: URLs are shown as a placeholder instead of their encoded text; any other source is
        // shown as given.
        return source.starts_with("data:") ? "[Base64 Image]" : source;
    }
    case CardValueType::map:
        return std::to_string(value.get<CardValueType::map>().markers.size()) + " marker(s)";
    case CardValueType::timer:
        return timerText(value.get<CardValueType::timer>(), context.now);
    case CardValueType::gauge:
        return gaugeText(value.get<CardValueType::gauge>());
    case CardValueType::link: {
        const LinkData &link = value.get<CardValueType::link>();
        return link.label ? *link.label : link.url;
    }
    case CardValueType::list:
        return counted(value.get<CardValueType::list>().size(), " item", " items");
    case CardValueType::qrcode: {
        const std::string &payload = value.get<CardValueType::qrcode>();
        // Cut by graphemes, not bytes, so no multi-byte character or emoji sequence is split.
        // Thirty-one or more graphemes give the first 30 followed by "...".
        if (text::graphemeCount(payload) <= 30)
            return payload;
        return text::graphemePrefix(payload, 30) + "...";
    }
    case CardValueType::code:
        return codeText(value.get<CardValueType::code>());
    case CardValueType::log:
        return counted(value.get<CardValueType::log>().size(), " entry", " entries");
    case CardValueType::statusGroup: {
        const auto &services = value.get<CardValueType::statusGroup>().services;
        const std::size_t up =
            countIf(services, [](const StatusGroupItem &s) { return s.status == ServiceStatus::up; });
        return std::to_string(up) + "/" + std::to_string(services.size()) + " up";
    }
    case CardValueType::avatarGroup: {
        const auto &users = value.get<CardValueType::avatarGroup>().users;
        const std::size_t active =
            countIf(users, [](const AvatarUser &u) { return u.status == UserPresence::active; });
        // Any active member turns the text into an online count. With none active, the membership
        // total is shown instead.
        if (active > 0)
            return std::to_string(active) + " online";
        return counted(users.size(), " member", " members");
    }
    case CardValueType::metricDelta:
        return metricDeltaText(value.get<CardValueType::metricDelta>(), context.locale);
    case CardValueType::table:
        return counted(value.get<CardValueType::table>().rows.size(), " row", " rows");
    case CardValueType::checklist: {
        const auto &rows = value.get<CardValueType::checklist>();
        const std::size_t done = countIf(rows, [](const ChecklistItem &row) { return row.completed; });
        return std::to_string(done) + "/" + std::to_string(rows.size()) + " done";
    }
    case CardValueType::pipeline: {
        const auto &tasks = value.get<CardValueType::pipeline>().tasks;
        const std::size_t running =
            countIf(tasks, [](const PipelineTask &t) { return t.status == PipelineTaskStatus::running; });
        return std::to_string(running) + "/" + std::to_string(tasks.size()) + " running";
    }
    case CardValueType::menu: {
        const auto &rows = value.get<CardValueType::menu>().items;
        // Separator rows are not counted as items.
        return counted(countIf(rows, [](const MenuItemData &row) { return !row.isSeparator; }), " item",
                       " items");
    }
    case CardValueType::stages: {
        const auto &stages = value.get<CardValueType::stages>().stages;
        const std::size_t complete =
            countIf(stages, [](const StageItem &s) { return stageStatusColorName(s.status) == "green"; });
        return std::to_string(complete) + "/" + std::to_string(stages.size()) + " complete";
    }
    }
    // Reached when the type matches none of the cases above, and gives empty text.
    return {};
}

std::string displayText(const CardValue &value)
{
    // Uses ValueTextContext::current() for both the locale and the time that timers are read
    // against.
    return displayText(value, ValueTextContext::current());
}

std::string plainText(const CardValue &value)
{
    // Locale-free: 1234 gives "1234" and 2.5 gives "2.50". Types not handled here print as the
    // type's raw name followed by the JSON description in parentheses.
    switch (value.type()) {
    case CardValueType::text:
        return value.get<CardValueType::text>();
    case CardValueType::status:
        return value.get<CardValueType::status>().label;
    case CardValueType::number: {
        const double n = value.get<CardValueType::number>();
        return fixed(n, isIntegral(n) ? 0 : 2);
    }
    case CardValueType::array:
        return joinedNumbers(value.get<CardValueType::array>());
    case CardValueType::progress:
        return fixed(value.get<CardValueType::progress>() * 100, 0) + "%";
    default:
        return std::string(rawValue(value.type())) + "(" + json::describe(value.toJson()) + ")";
    }
}

std::string CardData::formattedValue(const ValueTextContext &context) const
{
    const double *n = value.getIf<CardValueType::number>();
    // Only number values that carry a format are formatted. Everything else, and any format text
    // not matched below, goes to displayText.
    if (!n || !format)
        return displayText(value, context);
    const double v = *n;
    const std::string &f = *format;

    if (f.starts_with("currency:")) {
        const auto pieces = nonEmptyPieces(f, ':');
        // The code defaults to USD when it is missing, and only a third piece equal to "cents"
        // scales the value. "currency:GBP:cents" with 12345 gives GBP's symbol and 123.45.
        const std::string code = pieces.size() > 1 ? std::string(pieces[1]) : "USD";
        const bool cents = pieces.size() > 2 && pieces[2] == "cents";
        return currencyText(v, code, cents, context.locale);
    }
    if (f.starts_with("currency_cents:"))
        return currencyText(v, f.substr(15), true, context.locale);
    // Falls back to zero decimals, while numberText falls back to two.
    if (f == "number") {
        return decimalText(v, context.locale, isIntegral(v) ? DecimalDigits::integer : DecimalDigits::fixed2)
            .value_or(fixed(v, 0));
    }
    if (f == "number:compact" || f == "number_compact")
        return compactNumberText(v);
    // percent scales a 0-1 fraction, so 0.12 gives "12%". percent:decimal takes the value as a
    // percentage already, so 12 gives "12%". The underscore spellings are accepted as well as the
    // colon ones.
    if (f == "percent")
        return fixed(v * 100, 0) + "%";
    if (f == "percent:decimal" || f == "percent_decimal")
        return fixed(v, 0) + "%";
    return displayText(value, context);
}

} // namespace quillpane
