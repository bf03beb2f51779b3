/*
 * Tests how card colour texts become adaptive colours: names and "#" hex codes parsed by
 * colorFromString and parseHexColor, the card shadow and border values for each scheme, the
 * foreground styles, and resolution against a widget's palette. colorFromName is tested on its own
 * because it behaves differently: where colorFromString returns nothing for an unknown text,
 * colorFromName falls back to gray, and it neither trims blanks nor accepts hex.
 */
#include "ui/style/CardColors.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// Builds the expected result of a hex code: the same opaque colour for light and dark, from
// channel values 0 to 255. For "#abc123" the channels are 0xab = 171, 0xc1 = 193 and 0x23 = 35.
std::optional<AdaptiveColor> hex(int r, int g, int b)
{
    const QColor c = QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), 1.0f);
    return AdaptiveColor { c, c };
}

TEST(CardColors, ColorFromString)
{
    const auto sys = [](SystemColor c) {
        return std::optional<AdaptiveColor>(systemColor(c));
    };
    // The cases show that only spaces and tabs around the text are trimmed, case is ignored, and
    // "grey" is taken for gray. A "#" needs exactly three or six hex digits, and three digits are
    // each doubled, so "#F0A" gives FF, 00, AA. Unknown names get no fallback here, and
    // "secondary" is refused although "primary" is accepted.
    const struct
    {
        std::optional<std::string> text;
        std::optional<AdaptiveColor> color;
    } cases[] = {
        { std::nullopt, std::nullopt },
        { "", std::nullopt },
        { "  \t ", std::nullopt },
        { "red", sys(SystemColor::red) },
        { "RED", sys(SystemColor::red) },
        { " \tRed  ", sys(SystemColor::red) },
        { "Grey", sys(SystemColor::gray) },
        { "gray", sys(SystemColor::gray) },
        { "Primary", sys(SystemColor::primary) },
        { "cyan", sys(SystemColor::cyan) },
        { "teal", sys(SystemColor::teal) },
        { "black", sys(SystemColor::black) },
        { "red\n", std::nullopt }, // only spaces and tabs are trimmed
        { "magenta", std::nullopt },
        { "light blue", std::nullopt },
        { "dark red", std::nullopt },
        { "redd", std::nullopt },
        { "secondary", std::nullopt },
        { "abc123", std::nullopt },
        { "#ABC", hex(0xAA, 0xBB, 0xCC) },
        { "#AABBCC", hex(0xAA, 0xBB, 0xCC) },
        { "  #abc123 ", hex(171, 193, 35) },
        { "#F0A", hex(0xFF, 0x00, 0xAA) },
        { "#", std::nullopt },
        { "#12345", std::nullopt },
        { "#1234567", std::nullopt },
        { "#12345678", std::nullopt },
        { "#1234", std::nullopt },
        { "#GGHHII", std::nullopt },
        { "#xyz", std::nullopt },
        { "##abc", std::nullopt },
        { "#+12345", std::nullopt },
        { "#12 345", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(colorFromString(c.text), c.color) << c.text.value_or("(none)");
}

TEST(CardColors, HexIsOpaqueSrgbAndSchemeIndependent)
{
    const auto color = parseHexColor("abc123"); // the "#" is optional here
    ASSERT_TRUE(color);
    // Hex colours do not follow the scheme: light and dark hold the same value, with alpha 255.
    EXPECT_EQ(color->light, color->dark);
    EXPECT_EQ(color->light.spec(), QColor::Rgb);
    EXPECT_EQ(color->light.rgba(), qRgba(171, 193, 35, 255));
}

TEST(CardColors, SurfaceColorsFollowTheScheme)
{
    // Shadow and border values for each scheme. No scheme resolves like light, as the nullopt rows
    // show. On dark the border turns white, while the shadow stays black and only grows stronger,
    // 25% against 8%.
    const struct
    {
        AdaptiveColor color;
        std::optional<ColorScheme> scheme;
        QRgb rgb;
        int alphaPercent;
    } cases[] = {
        { cardColors::cardShadow(), ColorScheme::dark, qRgb(0, 0, 0), 25 },
        { cardColors::cardShadow(), ColorScheme::light, qRgb(0, 0, 0), 8 },
        { cardColors::cardShadow(), std::nullopt, qRgb(0, 0, 0), 8 },
        { cardColors::cardBorder(), ColorScheme::dark, qRgb(255, 255, 255), 8 },
        { cardColors::cardBorder(), ColorScheme::light, qRgb(0, 0, 0), 6 },
        { cardColors::cardBorder(), std::nullopt, qRgb(0, 0, 0), 6 },
    };
    for (const auto &c : cases) {
        const QColor resolved = c.color.resolved(c.scheme);
        EXPECT_EQ(resolved.rgb(), c.rgb);
        EXPECT_NEAR(resolved.alphaF(), c.alphaPercent / 100.0, 0.003);
    }
}

TEST(CardColors, EveryNamedColourHasDistinctReadableValues)
{
    // Foreground styles must flip with the scheme, or text vanishes on the other background.
    for (SystemColor c : { SystemColor::primary, SystemColor::secondary, SystemColor::tertiary }) {
        const AdaptiveColor color = systemColor(c);
        EXPECT_LT(color.light.lightnessF(), 0.2f);
        EXPECT_GT(color.dark.lightnessF(), 0.8f);
    }
    // In light, alpha orders the three styles: primary is the most opaque and tertiary the least.
    EXPECT_GT(systemColor(SystemColor::primary).light.alphaF(),
              systemColor(SystemColor::secondary).light.alphaF());
    EXPECT_GT(systemColor(SystemColor::secondary).light.alphaF(),
              systemColor(SystemColor::tertiary).light.alphaF());
}

TEST(CardColors, WidgetResolvesAgainstItsPalette)
{
    QWidget widget;
    // The scheme comes from the palette set on the widget, so swapping the palette alone changes
    // which half of the colour is resolved.
    widget.setPalette(paletteFor(ColorScheme::dark));
    EXPECT_EQ(effectiveColorScheme(widget), ColorScheme::dark);
    EXPECT_EQ(resolvedColor(systemColor(SystemColor::red), widget), systemColor(SystemColor::red).dark);
    widget.setPalette(paletteFor(ColorScheme::light));
    EXPECT_EQ(effectiveColorScheme(widget), ColorScheme::light);
    EXPECT_EQ(resolvedColor(systemColor(SystemColor::red), widget), systemColor(SystemColor::red).light);
}

} // namespace

TEST(CardColors, ColorFromNameIgnoresCaseButNotBlanks)
{
    // colorFromName ignores case but not surrounding blanks. " red" and "red " fall back to gray,
    // and so do teal, the empty text and a hex code, so gray is also the answer for any unknown
    // text.
    const std::pair<const char *, SystemColor> cases[] = {
        { "red", SystemColor::red },       { "RED", SystemColor::red },     { "Red", SystemColor::red },
        { "GrEy", SystemColor::gray },     { "GRAY", SystemColor::gray },   { "Pink", SystemColor::pink },
        { "white", SystemColor::white },   { "black", SystemColor::black }, { "yellow", SystemColor::yellow },
        { "red ", SystemColor::gray },     { " red", SystemColor::gray },   { "teal", SystemColor::gray },
        { "", SystemColor::gray },         { "#ff0000", SystemColor::gray },
    };
    for (const auto &[name, color] : cases)
        EXPECT_EQ(colorFromName(name), color) << '"' << name << '"';
}
