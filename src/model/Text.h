#pragma once

// Unicode text operations on UTF-8 std::string, backed by ICU. Case mapping always uses
// the root locale, never the process locale.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::text {

bool isValidUtf8(std::string_view s);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view s);
// The first n graphemes of s (all of s when it has fewer).
std::string graphemePrefix(std::string_view s, std::size_t n);

std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
// Each word's first letter upper case and the rest lower case ("elapsed" -> "Elapsed",
// "COUNT down" -> "Count Down"); words as the root locale's word breaks find them.
std::string capitalized(std::string_view s);
std::string toNFC(std::string_view s);
// Canonically equivalent: equal after NFC normalisation of both sides.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Trims Unicode White_Space (spaces, tabs, newlines and the like) at both ends.
std::string trimmed(std::string_view s);
// Trims only blanks and tabs at both ends (header values, script lines).
std::string_view trimBlanks(std::string_view s);

// ASCII letters only, for the words of a protocol (header names, codings, schemes): "A" to "Z"
// fold to lower case and every other byte stands as it is, whatever the locale.
char asciiLower(char c);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Splits at every line break: LF, CR, VT, FF, NEL, LINE and PARAGRAPH SEPARATOR. CR LF gives an
// empty line between; a text without breaks is one line, an empty text one empty line.
std::vector<std::string_view> splitLines(std::string_view s);

// The shortest decimal text that reads back as the same double: "1.0", "2.5", "52.52",
// "1e-05" below 0.0001 in magnitude, "1e+16" from 2^53 up, "nan", "inf", "-inf".
std::string shortestDouble(double value);

// printf("%.<digits>f") whatever the process locale: "." and no grouping; "inf", "nan".
std::string fixedDouble(double value, int digits);

// Byte offsets where each user-perceived character starts, followed by s.size().
std::vector<std::size_t> graphemeBoundaries(std::string_view s);

// Unicode properties of one code point: Alphabetic, having a numeric value (digits of any
// script, fractions, Roman numerals, ...), White_Space.
bool isLetter(char32_t c);
bool isNumeric(char32_t c);
bool isWhitespace(char32_t c);
// Unicode general category Letter, Mark or Number (any script).
bool isLetterMarkOrNumber(char32_t c);

// Code points of a UTF-8 text (invalid bytes become U+FFFD).
std::u32string toUtf32(std::string_view s);
std::string fromUtf32(std::u32string_view s);

} // namespace quillpane::text
