/*
 * Tests how status bar colour texts are parsed and formatted, how a list of menu bar items becomes
 * a StatusItemDisplay, and how StatusItemRenderer draws that display. StatusItemDisplay::from
 * chooses the mode, the entries, their colours and the tool tip. The renderer then takes the
 * display and a pair of colours and returns a strip image or a square tray icon. Most checks are
 * tables of cases, each labelled with SCOPED_TRACE, so a failure names its input.
 */
#include "app/StatusBarColors.h"
#include "app/StatusItemDisplay.h"
#include "app/StatusItemRenderer.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

TEST(StatusBarColorsTest, ColourTexts)
{
    // Each case pairs an input text with its expected RGBA value. The text is absent when no
    // colour is given, and the value is absent when parsing must fail.
    struct Case
    {
        std::optional<std::string> text;
        std::optional<QRgb> rgb;
    };
    // The expected named colours come from the parser itself. The test therefore checks trimming,
    // case folding and the aliases ("GREY" to gray, "cyan" to teal) without hard-coding any RGB
    // values.
    const QRgb red = nsColorFromString(std::string("red"))->rgba();
    const QRgb gray = nsColorFromString(std::string("gray"))->rgba();
    const QRgb teal = nsColorFromString(std::string("teal"))->rgba();
    // "#abc" widens each digit to two, so a becomes AA. The rejected inputs are five digits, a
    // non-hex digit, a sign, a bare "#", unknown names, blank text and absent text.
    const Case cases[] = {
        { " Red\t", red },
        { "#abc", qRgb(0xAA, 0xBB, 0xCC) },
        { "#AABBCC", qRgb(0xAA, 0xBB, 0xCC) },
        { "  #10ff00 ", qRgb(0x10, 0xFF, 0x00) },
        { "GREY", gray },
        { "cyan", teal },
        { "black", qRgb(0, 0, 0) },
        { "#abcde", std::nullopt },
        { "#abcdeg", std::nullopt },
        { "#+bcdef", std::nullopt },
        { "#", std::nullopt },
        { "primary", std::nullopt },
        { "clear", std::nullopt },
        { "   ", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        const auto color = nsColorFromString(c.text);
        // A mismatch in presence ends the whole test here, so *c.rgb below is only read when both
        // values exist.
        ASSERT_EQ(color.has_value(), c.rgb.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), *c.rgb);
        }
    }
}

TEST(StatusBarColorsTest, HexTextTruncatesComponents)
{
    // Components are truncated, not rounded: green 0.5 × 255 = 127.5 becomes 127, which is 7F,
    // where rounding would give 80.
    EXPECT_EQ(hexStringFromNSColor(QColor::fromRgbF(1, 0.5f, 0)), "#FF7F00");
    EXPECT_EQ(hexStringFromNSColor(QColor(0x0a, 0xbc, 0xde)), "#0ABCDE");
    // An HSV colour is written out as RGB: hue 0 at full saturation and value is pure red.
    EXPECT_EQ(hexStringFromNSColor(QColor::fromHsvF(0, 1, 1)), "#FF0000");
    EXPECT_FALSE(hexStringFromNSColor(std::nullopt));
}

TEST(StatusItemDisplayTest, ModesColoursAndToolTip)
{
    // With no items the display is empty, and the tool tip falls back to the program name.
    const auto empty = StatusItemDisplay::from({});
    EXPECT_EQ(empty.mode, StatusItemDisplay::Mode::empty);
    EXPECT_EQ(empty.toolTip, "Quillpane");

    // Without background colours text colours do not show.
    const auto image =
        StatusItemDisplay::from({ MenuBarItem { "<b>5</b> & co", "red", std::nullopt, "bolt" } });
    // No item here has a background colour, so the display stays in image mode and drops both the
    // text colour and the icon. The tool tip keeps the text as given, markup and all.
    EXPECT_EQ(image.mode, StatusItemDisplay::Mode::image);
    EXPECT_FALSE(image.entries[0].color);
    EXPECT_FALSE(image.entries[0].icon);
    EXPECT_EQ(image.toolTip, "<b>5</b> & co");

    const auto title = StatusItemDisplay::from({
        MenuBarItem { "a", std::nullopt, "red", "bolt" }, // background colours the text
        MenuBarItem { "b", "#00f", "red", std::nullopt }, // text colour first
        MenuBarItem { "c", "nope", "also nope", std::nullopt }, // label colour
        MenuBarItem { "d", {}, {}, {} }, MenuBarItem { "e", {}, {}, {} },
        MenuBarItem { "f", {}, {}, {} }, // past five: dropped
    });
    // Every item counts toward the limit: only the first five are kept.
    EXPECT_EQ(title.mode, StatusItemDisplay::Mode::title);
    ASSERT_EQ(title.entries.size(), 5u);
    // The first item has only a background, so its text takes the background red, and its icon
    // gets system orange. The second item's #00f beats its red background and also colours its
    // icon. The third has two unparseable colours, so it gets none.
    EXPECT_EQ(title.entries[0].color, nsColorFromString(std::string("red")));
    EXPECT_EQ(title.entries[0].icon, "bolt");
    EXPECT_EQ(title.entries[0].iconColor, statusBarColors::systemOrange());
    EXPECT_EQ(title.entries[1].color, QColor(0, 0, 255));
    EXPECT_EQ(title.entries[1].iconColor, QColor(0, 0, 255));
    EXPECT_FALSE(title.entries[2].color);
    // The tool tip joins the kept texts with " | ", so the sixth item "f" is missing from it too.
    EXPECT_EQ(title.toolTip, "a | b | c | d | e");
}

TEST(StatusItemDisplayTest, ToolTipIsEscapedOnlyForAHostThatGuessesMarkup)
{
    // Each case holds the plain tool tip, whether the host reads markup, and the exact text that
    // should be sent.
    struct Case
    {
        QString plain;
        bool hostTakesMarkup;
        QString sent;
    };
    // Only text that contains a tag is escaped for a markup host, and it is wrapped in <qt> so the
    // host shows the escaped brackets literally. A bare "&" and plain names are sent unchanged.
    const Case cases[] = {
        { "R&D", false, "R&D" },
        { "R&D", true, "R&D" }, // no tag: Qt shows it as plain text anyway
        { "<b>42</b> | 7", false, "<b>42</b> | 7" },
        { "<b>42</b> | 7", true, "<qt>&lt;b&gt;42&lt;/b&gt; | 7</qt>" },
        { "Quillpane", true, "Quillpane" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plain.toStdString() + (c.hostTakesMarkup ? " (markup host)" : ""));
        EXPECT_EQ(StatusItemDisplay::toolTipForHost(c.plain, c.hostTakesMarkup), c.sent);
    }
}

TEST(StatusItemRendererTest, StripSizeFollowsTheTexts)
{
    const StatusItemRenderer::Colors colors { Qt::black, Qt::gray };
    // A display with no items renders just the icon, 24 × 18 at scale 1.
    const QImage icon = StatusItemRenderer::renderItemsImage(StatusItemDisplay::from({}), colors);
    EXPECT_EQ(icon.size(), QSize(24, 18));

    const auto display =
        StatusItemDisplay::from({ MenuBarItem { "42%", {}, {}, {} }, MenuBarItem { "7", {}, {}, {} } });
    const QImage strip = StatusItemRenderer::renderItemsImage(display, colors, 2.0);
    const QFontMetricsF m(StatusItemRenderer::itemFont());
    const QFontMetricsF sep(StatusItemRenderer::separatorFont());
    // The logical width is the 24-pixel icon plus each text's advance in the item font plus one "
    // | " in the separator font. At device scale 2 it is doubled and rounded up, so a logical 61.3
    // gives 123 pixels.
    const qreal width =
        24 + m.horizontalAdvance("42%") + m.horizontalAdvance("7") + sep.horizontalAdvance(" | ");
    EXPECT_EQ(strip.width(), static_cast<int>(std::ceil(width * 2)));
    // The height is the larger of 18 and the item font's line height plus 4, also doubled and
    // rounded up.
    EXPECT_EQ(strip.height(), static_cast<int>(std::ceil(std::max<qreal>(18, m.height() + 4) * 2)));
    // Something was painted right of the icon.
    bool painted = false;
    // The scan starts at x = 50, past the icon's 48 device pixels (24 at scale 2), so any
    // non-transparent pixel found comes from the text.
    for (int x = 50; x < strip.width() && !painted; ++x)
        for (int y = 0; y < strip.height() && !painted; ++y)
            painted = qAlpha(strip.pixel(x, y)) != 0;
    EXPECT_TRUE(painted);

    // A square tray icon shows a short text, and the plain icon for a long one.
    const QImage plain = StatusItemRenderer::menuBarIcon(22, Qt::black);
    const auto longText = StatusItemDisplay::from({ MenuBarItem { "a very long value text", {}, {}, {} } });
    // A long text cannot fit the 22-pixel square, so the tray icon falls back to the plain icon. A
    // one-character text is drawn into the icon instead.
    EXPECT_EQ(StatusItemRenderer::renderTrayIcon(longText, colors, 22), plain);
    const auto shortText = StatusItemDisplay::from({ MenuBarItem { "7", {}, {}, {} } });
    EXPECT_NE(StatusItemRenderer::renderTrayIcon(shortText, colors, 22), plain);
}

} // namespace
} // namespace quillpane
