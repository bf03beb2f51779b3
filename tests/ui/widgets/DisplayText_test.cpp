/*
 * Checks DisplayText::bounded, which keeps the start of a text within a character limit and a line
 * limit and ends a cut text with kEllipsis; both the QString and the UTF-8 std::string overloads
 * must give the same result.
 */
#include "ui/widgets/DisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;

TEST(DisplayText, KeepsTheBeginningWithinBothLimits)
{
    const QString ellipsis(DisplayText::kEllipsis);
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case
    {
        const char *name;
        QString text;
        int maxCharacters;
        int maxLines;
        QString expected;
    };
    // Limits count UTF-16 units: with a limit of 5, "abcd" plus the pair would need 6, so the pair
    // is dropped whole, while "abc" plus the pair needs exactly 5 and keeps it. A trailing newline
    // makes an empty third line, so a limit of 2 cuts it.
    const std::vector<Case> cases {
        { "within both", "a\nb", 10, 2, "a\nb" },
        { "empty", "", 10, 2, "" },
        { "exactly at the character limit", "abcde", 5, 1, "abcde" },
        { "past the character limit", "abcdef", 5, 1, "abcde" + ellipsis },
        { "past the line limit", "a\nb\nc", 10, 2, "a\nb" + ellipsis },
        { "a last empty line counts", "a\nb\n", 10, 2, "a\nb" + ellipsis },
        { "a pair is not split", "abcd" + smile + "x", 5, 1, "abcd" + ellipsis },
        { "a pair that fits stays", "abc" + smile + "x", 5, 1, "abc" + smile + ellipsis },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayText::bounded(c.text, c.maxCharacters, c.maxLines), c.expected);
        EXPECT_EQ(DisplayText::bounded(c.text.toStdString(), c.maxCharacters, c.maxLines), c.expected);
    }
}

TEST(DisplayText, HugeUtf8IsConvertedOnlyAsFarAsItIsShown)
{
    std::string huge;
    for (int i = 0; i < 2'000'000; ++i)
        huge += "\xC3\xA9"; // é, two bytes
    const QString shown = DisplayText::bounded(huge);
    ASSERT_EQ(shown.size(), DisplayText::kMaxCharacters + 1);
    EXPECT_EQ(shown.back(), DisplayText::kEllipsis);
    EXPECT_EQ(shown.front(), QChar(0xE9));
}
