/*
 * Holds the light and dark value of every named and surface colour and turns card text into such
 * pairs. systemColor is the single table, and adaptiveColor, resolved and resolvedColor pick one
 * side of a pair from a widget's palette scheme at paint time. colorFromString accepts a trimmed,
 * case-insensitive name or hex text. colorFromName maps a smaller set of names and falls back to
 * gray. parseHexColor builds one opaque colour that it uses for both schemes.
 */
#include "ui/style/CardColors.h"

#include "model/Text.h"

#include <QWidget>

#include <array>
#include <utility>

namespace quillpane {

namespace {

// Builds an opaque colour and then sets its alpha from 0 to 1, so rgb(0, 0, 0, 0.85) is black at
// 85% opacity.
QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

// The value of one hex digit in either case, or -1 for anything else, which parseHexColor treats
// as a reject.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QColor AdaptiveColor::resolved(std::optional<ColorScheme> scheme) const
{
    return adaptiveColor(scheme, dark, light);
}

// Each pair is written light first and dark second, in the order of AdaptiveColor's members.
AdaptiveColor systemColor(SystemColor color)
{
    switch (color) {
    case SystemColor::red:
        return { rgb(255, 59, 48), rgb(255, 69, 58) };
    case SystemColor::green:
        return { rgb(52, 199, 89), rgb(48, 209, 88) };
    case SystemColor::blue:
        return { rgb(0, 122, 255), rgb(10, 132, 255) };
    case SystemColor::orange:
        return { rgb(255, 149, 0), rgb(255, 159, 10) };
    case SystemColor::yellow:
        return { rgb(255, 204, 0), rgb(255, 214, 10) };
    case SystemColor::purple:
        return { rgb(175, 82, 222), rgb(191, 90, 242) };
    case SystemColor::pink:
        return { rgb(255, 45, 85), rgb(255, 55, 95) };
    case SystemColor::gray:
        return { rgb(142, 142, 147), rgb(152, 152, 157) };
    case SystemColor::black:
        return { rgb(0, 0, 0), rgb(0, 0, 0) };
    case SystemColor::white:
        return { rgb(255, 255, 255), rgb(255, 255, 255) };
    case SystemColor::cyan:
        return { rgb(50, 173, 230), rgb(100, 210, 255) };
    case SystemColor::mint:
        return { rgb(0, 199, 190), rgb(102, 212, 207) };
    case SystemColor::teal:
        return { rgb(48, 176, 199), rgb(64, 200, 224) };
    case SystemColor::indigo:
        return { rgb(88, 86, 214), rgb(94, 92, 230) };
    case SystemColor::brown:
        return { rgb(162, 132, 94), rgb(172, 142, 104) };
    case SystemColor::primary:
        return { rgb(0, 0, 0, 0.85), rgb(255, 255, 255, 0.85) };
    case SystemColor::secondary:
        return { rgb(0, 0, 0, 0.50), rgb(255, 255, 255, 0.55) };
    case SystemColor::tertiary:
        return { rgb(0, 0, 0, 0.26), rgb(255, 255, 255, 0.25) };
    case SystemColor::cardShadow:
        return { rgb(0, 0, 0, 0.08), rgb(0, 0, 0, 0.25) };
    case SystemColor::cardBorder:
        return { rgb(0, 0, 0, 0.06), rgb(255, 255, 255, 0.08) };
    case SystemColor::separator:
        return { rgb(0, 0, 0, 0.10), rgb(255, 255, 255, 0.10) };
    case SystemColor::windowBackground:
        return { rgb(236, 236, 236), rgb(50, 50, 50) };
    case SystemColor::controlBackground:
    case SystemColor::textBackground:
        return { rgb(255, 255, 255), rgb(30, 30, 30) };
    }
    // Reached only by a value outside the listed enumerators; it gives black for both schemes.
    return { rgb(0, 0, 0), rgb(0, 0, 0) };
}

QColor adaptiveColor(std::optional<ColorScheme> scheme, const QColor &dark, const QColor &light)
{
    // Any scheme other than dark, including none, selects the light colour.
    return scheme == ColorScheme::dark ? dark : light;
}

ColorScheme effectiveColorScheme(const QWidget &widget)
{
    return colorSchemeOf(widget.palette());
}

QColor resolvedColor(const AdaptiveColor &color, const QWidget &widget)
{
    return color.resolved(effectiveColorScheme(widget));
}

QColor withAlpha(QColor color, double alpha)
{
    // Multiplies rather than replaces the alpha: primary at 0.85 with alpha 0.06 ends near 0.051,
    // so an already translucent tone stays proportionally fainter.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Unlike colorFromString, this does no trimming and knows only eleven names, so "teal" or "red "
// falls through to gray. Both "gray" and "grey" map to gray.
SystemColor colorFromName(std::string_view name)
{
    static const std::array<std::pair<std::string_view, SystemColor>, 11> names { {
        { "red", SystemColor::red },
        { "green", SystemColor::green },
        { "blue", SystemColor::blue },
        { "orange", SystemColor::orange },
        { "yellow", SystemColor::yellow },
        { "purple", SystemColor::purple },
        { "pink", SystemColor::pink },
        { "gray", SystemColor::gray },
        { "grey", SystemColor::gray },
        { "white", SystemColor::white },
        { "black", SystemColor::black },
    } };
    const std::string lower = text::toLower(name);
    for (const auto &[text, color] : names)
        if (lower == text)
            return color;
    return SystemColor::gray;
}

// Null, empty or all-blank text gives none, and a leading # hands the trimmed text to
// parseHexColor. Otherwise the lower-cased text must equal one of the seventeen names exactly, so
// "  Blue " resolves to blue while "light blue" gives none.
std::optional<AdaptiveColor> colorFromString(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    const std::string_view trimmed = quillpane::text::trimBlanks(*text);
    if (trimmed.empty())
        return std::nullopt;
    if (trimmed.front() == '#')
        return parseHexColor(trimmed);

    // ASCII lower-casing is enough: every name below is ASCII.
    std::string lower(trimmed);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    static constexpr std::array<std::pair<std::string_view, SystemColor>, 17> names { {
        { "red", SystemColor::red },
        { "green", SystemColor::green },
        { "blue", SystemColor::blue },
        { "orange", SystemColor::orange },
        { "yellow", SystemColor::yellow },
        { "purple", SystemColor::purple },
        { "pink", SystemColor::pink },
        { "gray", SystemColor::gray },
        { "grey", SystemColor::gray },
        { "black", SystemColor::black },
        { "white", SystemColor::white },
        { "cyan", SystemColor::cyan },
        { "mint", SystemColor::mint },
        { "teal", SystemColor::teal },
        { "indigo", SystemColor::indigo },
        { "brown", SystemColor::brown },
        { "primary", SystemColor::primary },
    } };
    for (const auto &[name, color] : names) {
        if (lower == name)
            return systemColor(color);
    }
    return std::nullopt;
}

std::optional<AdaptiveColor> parseHexColor(std::string_view text)
{
    // Trims again and drops a single leading #, so parseHexColor also takes text without it.
    std::string_view s = quillpane::text::trimBlanks(text);
    if (!s.empty() && s.front() == '#')
        s.remove_prefix(1);
    std::string digits;
    // Each of three digits is doubled, so "3A7" becomes "33AA77". Any length other than 3 or 6 is
    // rejected just below.
    if (s.size() == 3) {
        for (char c : s)
            digits.append(2, c);
    } else {
        digits = std::string(s);
    }
    if (digits.size() != 6)
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        // Accumulates the six digits into a 24-bit number: "33AA77" gives 0x33AA77, whose top byte
        // 0x33 = 51 becomes red 51 / 255 = 0.2.
        value = value * 16 + unsigned(d);
    }
    QColor color =
        QColor::fromRgbF(float(((value >> 16) & 0xff) / 255.0), float(((value >> 8) & 0xff) / 255.0),
                         float((value & 0xff) / 255.0), 1.0f);
    // The same colour goes on both sides, so a hex colour does not change with the scheme.
    return AdaptiveColor { color, color };
}

namespace cardColors {

AdaptiveColor cardShadow()
{
    return systemColor(SystemColor::cardShadow);
}

AdaptiveColor cardBorder()
{
    return systemColor(SystemColor::cardBorder);
}

} // namespace cardColors

} // namespace quillpane
