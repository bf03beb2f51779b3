/*
 * Writes and reads UTC instants as internet date-time text. format floors to whole seconds and
 * builds the fixed-width form by hand, falling back to snprintf for a year outside four digits.
 * parse checks each fixed position, then an optional fraction, then the zone. It turns the fields
 * into a clock value only after a range check in whole seconds, so no arithmetic overflows.
 */
#include "model/Iso8601.h"

#include <cstdint>
#include <cstdio>

namespace quillpane::iso8601 {

using namespace std::chrono;

std::string format(system_clock::time_point when)
{
    const sys_seconds s = floor<seconds>(when);
    const sys_days day = floor<days>(s);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> t(s - day);
    const int year = static_cast<int>(ymd.year());
    // A year below 0 or above 9999 does not fit the four fixed digits, so printf writes it with
    // its sign or its extra digits.
    if (year < 0 || year > 9999) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", year,
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                      static_cast<int>(t.hours().count()), static_cast<int>(t.minutes().count()),
                      static_cast<int>(t.seconds().count()));
        return buffer;
    }
    // Every push's answer carries one: written digit by digit, without the cost of printf.
    std::string out = "0000-00-00T00:00:00Z";
    // Fills `width` digits right to left from `at`: value 7 at width 2 gives "07".
    const auto put = [&out](std::size_t at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    put(5, static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
    put(8, static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
    put(11, static_cast<int>(t.hours().count()), 2);
    put(14, static_cast<int>(t.minutes().count()), 2);
    put(17, static_cast<int>(t.seconds().count()), 2);
    return out;
}

namespace {

// Reads exactly `width` ASCII digits at `pos`.
bool digits(std::string_view text, std::size_t pos, std::size_t width, int &out)
{
    // Text that is too short fails here rather than being read past its end.
    if (pos + width > text.size())
        return false;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool at(std::string_view text, std::size_t pos, char c)
{
    return pos < text.size() && text[pos] == c;
}

} // namespace

std::optional<system_clock::time_point> parse(std::string_view text, Fraction fraction)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(text, 0, 4, y) || !at(text, 4, '-') || !digits(text, 5, 2, mo) || !at(text, 7, '-') ||
        !digits(text, 8, 2, d) || !at(text, 10, 'T') || !digits(text, 11, 2, h) || !at(text, 13, ':') ||
        !digits(text, 14, 2, mi) || !at(text, 16, ':') || !digits(text, 17, 2, s))
        return std::nullopt;
    // ok() refuses a month of 13 or a 30th of February; hours, minutes and seconds are checked by
    // hand, so a leap second of 60 is refused.
    const year_month_day ymd { year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d)) };
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;

    std::size_t pos = 19;
    nanoseconds sub { 0 };
    if (at(text, pos, '.')) {
        if (fraction == Fraction::Refused)
            return std::nullopt;
        // Each fraction digit is worth a tenth of the one before: ".25" adds 200,000,000 then
        // 50,000,000 ns. Past nine digits the scale is 0, so further digits add nothing.
        std::int64_t scale = 100'000'000;
        const std::size_t first = ++pos;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            sub += nanoseconds((text[pos] - '0') * scale);
            scale /= 10;
        }
        // A dot with no digit after it is refused.
        if (pos == first)
            return std::nullopt;
    } else if (fraction == Fraction::Required) {
        return std::nullopt;
    }

    seconds offset { 0 };
    const std::string_view zone = text.substr(pos);
    // All that is left after the fraction must be exactly the zone, so trailing text fails.
    if (zone == "Z") {
        // UTC.
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh = 0, om = 0;
        if (!digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = hours(oh) + minutes(om);
        if (zone[0] == '-')
            offset = -offset;
    } else {
        return std::nullopt;
    }
    // The clock counts nanoseconds in 64 bits (the years 1677 to 2262): a date-time past either
    // end would overflow, so it is checked in whole seconds first.
    constexpr sys_seconds kFirstSecond = floor<seconds>(system_clock::time_point::min()) + seconds(1);
    constexpr sys_seconds kLastSecond = floor<seconds>(system_clock::time_point::max());
    // The offset is subtracted: 10:00 at +02:00 is 08:00 UTC.
    const sys_seconds whole = sys_days(ymd) + hours(h) + minutes(mi) + seconds(s) - offset;
    if (whole < kFirstSecond || whole > kLastSecond)
        return std::nullopt;
    const auto start = time_point_cast<system_clock::duration>(whole);
    const auto part = duration_cast<system_clock::duration>(sub);
    // Only in the last whole second can adding the fraction pass the clock's maximum, so the room
    // left there is compared first.
    if (whole == kLastSecond && part > system_clock::time_point::max() - start)
        return std::nullopt;
    return start + part;
}

} // namespace quillpane::iso8601
