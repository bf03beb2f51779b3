/*
 * Provides text helpers over UTF-8 strings, mostly built on ICU: validation, grapheme counting and
 * splitting, root-locale case mapping, NFC normalization, trimming, line splitting, double
 * formatting, character classes and UTF-32 conversion. Most functions convert to an ICU
 * UnicodeString or to UTF-32 and back, with ASCII fast paths where input is large. When ICU cannot
 * supply a break iterator or normalizer, the functions fall back to code points or UTF-16 units,
 * or return the input unchanged.
 */
#include "model/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace quillpane::text {

namespace {

// ICU replaces ill-formed bytes with U+FFFD, so a round trip through toUtf8 can change invalid
// input.
icu::UnicodeString toUnicode(std::string_view s)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString &u)
{
    std::string out;
    u.toUTF8String(out);
    return out;
}

} // namespace

bool isValidUtf8(std::string_view s)
{
    // Pushed bodies run to megabytes of mostly ASCII: runs of it are passed eight bytes at a
    // time, and what follows is checked character by character.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const auto *p = reinterpret_cast<const uint8_t *>(s.data());
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        std::uint64_t word = 0;
        // Each eight-byte word is read with memcpy, which works at any alignment. A word with a
        // high bit set stops the run at that word's start, so the byte-wise path below begins
        // there.
        while (i + sizeof word <= n) {
            std::memcpy(&word, p + i, sizeof word);
            if ((word & kHighBits) != 0)
                break;
            i += sizeof word;
        }
        if (i == n)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // One character (at most four bytes) at a time, within an int32 window.
        const std::size_t window = std::min<std::size_t>(n - i, 4);
        int32_t at = 0;
        UChar32 c;
        // U8_NEXT decodes one character, sets at to its byte length and makes c negative for an
        // ill-formed sequence. A two-byte character therefore advances i by 2.
        U8_NEXT(p + i, at, static_cast<int32_t>(window), c);
        if (c < 0)
            return false;
        i += static_cast<std::size_t>(at);
    }
    return true;
}

std::size_t graphemeCount(std::string_view s)
{
    if (s.empty())
        return 0;
    // In ASCII every character is a cluster of its own but CR LF: counted without the break
    // iterator, whose data a program that only counts paths and identifiers need never load.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::size_t pairs = 0;
        // Searching from at + 2 never counts a pair twice. For example, "a\r\nb" has four bytes
        // and one pair, giving 3 clusters.
        for (std::size_t at = s.find("\r\n"); at != std::string_view::npos; at = s.find("\r\n", at + 2))
            ++pairs;
        return s.size() - pairs;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return toUtf32(s).size();
    icu::UnicodeString u = toUnicode(s);
    it->setText(u);
    std::size_t count = 0;
    it->first();
    // first() sits at offset 0, which is not counted; each later boundary closes one cluster.
    while (it->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::string graphemePrefix(std::string_view s, std::size_t n)
{
    if (n == 0)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    icu::UnicodeString u = toUnicode(s);
    if (U_FAILURE(status))
        return toUtf8(u.tempSubString(0, static_cast<int32_t>(n)));
    it->setText(u);
    it->first();
    int32_t end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int32_t next = it->next();
        // When the text has fewer than n clusters, all of it comes back.
        if (next == icu::BreakIterator::DONE)
            return toUtf8(u);
        end = next;
    }
    return toUtf8(u.tempSubString(0, end));
}

std::string toLower(std::string_view s)
{
    icu::UnicodeString u = toUnicode(s);
    // The root locale keeps the mapping language-neutral, so "I" always lowers to "i".
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string toUpper(std::string_view s)
{
    // Full case mapping can change the length; for example, "ß" becomes "SS".
    icu::UnicodeString u = toUnicode(s);
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string capitalized(std::string_view s)
{
    icu::UnicodeString u = toUnicode(s);
    // A null break iterator makes ICU use the locale's word breaks.
    u.toTitle(nullptr, icu::Locale::getRoot());
    return toUtf8(u);
}

std::string toNFC(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(s);
    icu::UnicodeString out = nfc->normalize(toUnicode(s), status);
    if (U_FAILURE(status))
        return std::string(s);
    return toUtf8(out);
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    // Comparing bytes first skips both normalizations on an exact match. Otherwise a precomposed
    // e-acute and e followed by a combining acute compare equal.
    return a == b || toNFC(a) == toNFC(b);
}

std::string trimmed(std::string_view s)
{
    std::u32string cps = toUtf32(s);
    std::size_t begin = 0;
    std::size_t end = cps.size();
    // The Unicode White_Space property decides, so no-break and ideographic spaces are trimmed as
    // well.
    while (begin < end && u_isUWhiteSpace(static_cast<UChar32>(cps[begin])))
        ++begin;
    while (end > begin && u_isUWhiteSpace(static_cast<UChar32>(cps[end - 1])))
        --end;
    if (begin == 0 && end == cps.size())
        return std::string(s);
    return fromUtf32(std::u32string_view(cps).substr(begin, end - begin));
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The comparison folds ASCII letters only and works byte by byte, so "É" and "é" still differ.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string_view trimBlanks(std::string_view s)
{
    // Only spaces and tabs are removed. The result views s and must not outlive it, and all-blank
    // input gives an empty view.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Each separator ends a line on its own, the multibyte ones tested below included. "a\r\nb" gives
// "a", "", "b", a trailing separator leaves a final empty line, and "" gives one empty line. The
// results view s.
std::vector<std::string_view> splitLines(std::string_view s)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
            length = 1;
        else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85)
            length = 2;
        else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                  static_cast<unsigned char>(s[i + 2]) == 0xA9))
            length = 3;
        if (length == 0) {
            ++i;
            continue;
        }
        lines.push_back(s.substr(start, i - start));
        i += length;
        start = i;
    }
    lines.push_back(s.substr(start));
    return lines;
}

std::string fixedDouble(double value, int digits)
{
    char buffer[400]; // the longest double in fixed notation with 2 digits needs 313
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // If to_chars reports an error, such as a digits count too large for the buffer, the result is
    // empty.
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

std::string shortestDouble(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const double magnitude = std::fabs(value);
    char buf[64];
    // Exponent form for tiny and for very large magnitudes, as "1e-05" / "1.5e+16".
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 9007199254740992.0)) {
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        std::string out(buf, res.ptr);
        // to_chars writes "1e-05" already (two-digit minimum exponent).
        return out;
    }
    // to_chars gives the shortest round-trip digits, and ".0" marks whole values. For example, 2.5
    // gives "2.5", 1.0 gives "1.0" and 0 gives "0.0".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string out(buf, res.ptr);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

std::vector<std::size_t> graphemeBoundaries(std::string_view s)
{
    // The result holds the byte offset of each cluster start plus s.size(), so neighbouring
    // entries bound each cluster. "a\r\nb" gives 0, 1, 3, 4, and "" gives just 0.
    std::vector<std::size_t> out;
    out.reserve(s.size() + 1);
    bool ascii = true;
    for (char c : s)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        // In ASCII every byte is a character except CR LF, which is one.
        for (std::size_t i = 0; i < s.size(); ++i)
            if (!(i > 0 && s[i] == '\n' && s[i - 1] == '\r'))
                out.push_back(i);
        out.push_back(s.size());
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Being thread_local, the iterator is built once per thread and reused. A failed creation
    // leaves it null for that thread's later calls, since status is reset on every call.
    thread_local std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // A UText over the UTF-8 bytes makes the boundaries come back as byte offsets, with no UTF-16
    // copy.
    UText *ut = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &status);
    if (it)
        it->setText(ut, status);
    if (!it || U_FAILURE(status)) {
        utext_close(ut);
        // Code points as a fallback.
        const auto *p = reinterpret_cast<const uint8_t *>(s.data());
        const auto n = static_cast<int32_t>(s.size());
        for (int32_t i = 0; i < n;) {
            out.push_back(static_cast<std::size_t>(i));
            UChar32 c;
            // An ill-formed byte is still consumed, so the loop always advances and each bad byte
            // starts its own entry.
            U8_NEXT(p, i, n, c);
        }
        out.push_back(s.size());
        return out;
    }
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
        out.push_back(static_cast<std::size_t>(b));
    utext_close(ut);
    // The iterator keeps a pointer to the UText; detach it before the text goes away.
    icu::UnicodeString empty;
    it->setText(empty);
    if (out.empty() || out.back() != s.size())
        out.push_back(s.size());
    return out;
}

bool isLetter(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool isNumeric(char32_t c)
{
    // Any character with a numeric value counts, fractions and other scripts' numerals included,
    // not just decimal digits.
    return u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE;
}

bool isWhitespace(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool isLetterMarkOrNumber(char32_t c)
{
    // The test is on general category: any letter, mark or number category passes.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::u32string toUtf32(std::string_view s)
{
    std::u32string out;
    // One slot per byte is an upper bound on the code point count.
    out.reserve(s.size());
    int32_t i = 0;
    const auto n = static_cast<int32_t>(s.size());
    const auto *p = reinterpret_cast<const uint8_t *>(s.data());
    while (i < n) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        // Each ill-formed sequence becomes one U+FFFD rather than being dropped.
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string fromUtf32(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        uint8_t buf[4];
        int32_t len = 0;
        UBool err = false;
        U8_APPEND(buf, len, 4, static_cast<UChar32>(c), err);
        // A value that cannot be encoded, such as a surrogate or anything above U+10FFFF, is
        // replaced by a fixed three-byte sequence and not skipped.
        if (err) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        out.append(reinterpret_cast<const char *>(buf), static_cast<std::size_t>(len));
    }
    return out;
}

} // namespace quillpane::text
