#include "model/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace quillpane;

TEST(Text, ShortestDouble)
{
    struct Case
    {
        double value;
        const char *text;
    } cases[] = {
        { 1.0, "1.0" },        { 2.5, "2.5" },       { 0.1, "0.1" },       { 52.52, "52.52" },
        { 13.405, "13.405" },  { 0.00001, "1e-05" }, { 0.0001, "0.0001" }, { -3.0, "-3.0" },
        { 0.0, "0.0" },        { 90.5, "90.5" },     { 1e16, "1e+16" },    { 1e15, "1000000000000000.0" },
        { 1.5e-7, "1.5e-07" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::shortestDouble(c.value), c.text) << c.text;
}

TEST(Text, ShortestDoubleIgnoresProcessLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not generated";
    EXPECT_EQ(text::shortestDouble(2.5), "2.5");
    std::setlocale(LC_ALL, "C");
}

TEST(Text, GraphemesCaseAndNormalisation)
{
    EXPECT_EQ(text::graphemeCount("héllo"), 5u);
    EXPECT_EQ(text::graphemeCount("👨‍👩‍👧"), 1u);
    // ASCII is counted without the break iterator: it agrees with it (the "é" sends the same
    // text down the iterator's road), CR LF being one cluster.
    for (const auto &[ascii, count] : std::vector<std::pair<std::string, std::size_t>> {
             { "/run/user/1000/quillpane.sock", 29 }, { "a\r\nb", 3 }, { "\r\r\n\n", 3 }, { "\t\x01 x\x7f", 5 } }) {
        EXPECT_EQ(text::graphemeCount(ascii), count) << ascii;
        EXPECT_EQ(text::graphemeCount(ascii + "é"), count + 1) << ascii;
    }
    EXPECT_EQ(text::graphemePrefix("👨‍👩‍👧ab", 2), "👨‍👩‍👧a");
    EXPECT_EQ(text::graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(text::toUpper("straße"), "STRASSE");
    EXPECT_EQ(text::toLower("İ"), "i̇"); // root locale, not Turkish
    EXPECT_TRUE(text::canonicallyEqual("e\u0301", "\u00e9"));
    EXPECT_FALSE(text::canonicallyEqual("e", "\u00e9"));
    EXPECT_EQ(text::trimmed("\u00a0 x y\n\t"), "x y");
    EXPECT_FALSE(text::isValidUtf8("\xff"));
    EXPECT_TRUE(text::isValidUtf8("ok ✓"));
}

// Protocol words: only the ASCII letters fold, on both sides, whatever the bytes around them.
TEST(Text, EqualsIgnoringAsciiCase)
{
    const struct
    {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        { "Content-Length", "content-length", true }, { "chunked", "CHUNKED", true }, { "", "", true },
        { "host", "hos", false }, { "[", "{", false }, // 0x5B and 0x7B differ by the case bit only
        { "\xC3\x89", "\xC3\xA9", false }, // É and é: not ASCII
        { "K\xE2\x84\xAA", "kk", false }, // the Kelvin sign stays itself
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(text::equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
    EXPECT_EQ(text::asciiLower('Z'), 'z');
    EXPECT_EQ(text::asciiLower('@'), '@');
    EXPECT_EQ(text::asciiLower('\xC9'), '\xC9');
}

// Long ASCII runs are passed in words: a fault just after one, at every alignment, is found.
TEST(Text, Utf8ValidityAfterLongAsciiRuns)
{
    const struct
    {
        std::string tail;
        bool valid;
    } cases[] = {
        { "", true },
        { "\xF0\x9F\x98\x80", true }, // four bytes
        { "\xC3\xA9x", true },
        { "\xC0\xAF", false }, // overlong
        { "\xED\xA0\x80", false }, // surrogate
        { "\xF0\x9F\x98", false }, // cut at the end
        { "\xC3", false },
        { "\x80" "abc", false }, // stray continuation byte
        { "\xF4\x90\x80\x80", false }, // past U+10FFFF
    };
    for (std::size_t run = 0; run < 20; ++run) {
        for (const auto &c : cases) {
            const std::string s = std::string(run, 'a') + c.tail + std::string(run % 9, 'b');
            EXPECT_EQ(text::isValidUtf8(s), c.valid) << run << " " << c.tail.size();
        }
    }
}
