#pragma once

// Colours named by card data ("red", "#3A7", "#33AA77") and the adaptive colours of the card
// surfaces. Every colour keeps a light and a dark value; a view picks one at paint time from
// its window's effective scheme, so a switch between light and dark needs no observer.

#include "ui/style/ThemeManager.h"

#include <QColor>

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace quillpane {

// The platform's named colours and foreground styles.
enum class SystemColor {
    red,
    green,
    blue,
    orange,
    yellow,
    purple,
    pink,
    gray,
    black,
    white,
    cyan,
    mint,
    teal,
    indigo,
    brown,
    primary,
    secondary,
    tertiary,
    cardShadow,
    cardBorder,
    separator,
    windowBackground,
    controlBackground,
    textBackground,
};

struct AdaptiveColor
{
    QColor light;
    QColor dark;

    QColor resolved(std::optional<ColorScheme> scheme) const;
    bool operator==(const AdaptiveColor &) const = default;
};

// The one table of light and dark values.
AdaptiveColor systemColor(SystemColor color);

// The dark colour under a dark scheme; the light one under a light scheme or none.
QColor adaptiveColor(std::optional<ColorScheme> scheme, const QColor &dark, const QColor &light);

// The scheme a widget paints in: that of its (window's inherited) palette.
ColorScheme effectiveColorScheme(const QWidget &widget);
QColor resolvedColor(const AdaptiveColor &color, const QWidget &widget);
// `color` with its alpha multiplied by `alpha`.
QColor withAlpha(QColor color, double alpha);

// A colour name (case-insensitive, trimmed of spaces and tabs) or "#"-hex text; none
// otherwise. Callers pick their own fallback for none.
std::optional<AdaptiveColor> colorFromString(const std::optional<std::string> &text);
// A colour name, lower-cased but not trimmed, as one of the named colours; gray for any other
// text ("teal", "", "red "). The editors' swatches draw with it.
SystemColor colorFromName(std::string_view name);
// "#abc" or "#aabbcc" (the "#" optional), opaque sRGB; none otherwise.
std::optional<AdaptiveColor> parseHexColor(std::string_view text);

namespace cardColors {
AdaptiveColor cardShadow();
AdaptiveColor cardBorder();
} // namespace cardColors

} // namespace quillpane
