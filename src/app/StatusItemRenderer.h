#pragma once

// Paints the status item: the application's own icon and the card values beside it.

#include "app/StatusItemDisplay.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <functional>
#include <string>

class QPainter;
class QRectF;

namespace quillpane {

class StatusItemRenderer
{
public:
    struct Colors
    {
        QColor label; // texts without a colour of their own, and the icon
        QColor secondary; // the " | " separator
        QColor outline = {}; // tray icon only: a rim around glyph and text; invalid: none
    };
    // The tray's colours: a light glyph with a dark rim reads on dark and light panels alike.
    static Colors trayColors();
    // Draws the named symbol into the rectangle; false when it knows no such symbol.
    using SymbolPainter =
        std::function<bool(QPainter &, const QRectF &, const std::string &, const QColor &)>;

    static QFont itemFont(); // 11 pt semibold
    static QFont separatorFont(); // 11 pt regular

    // The icon beside the texts: a tray with a card in it, in one colour.
    static QImage menuBarIcon(int pixels, const QColor &color);

    // The full strip: icon at the left, texts from x = 24 pt, separated by " | ". Its size in
    // points is (24 + texts + separators) by max(18, tallest text + 4). Symbols before texts
    // are drawn (title mode) only when a painter knows them.
    static QImage renderItemsImage(const StatusItemDisplay &display, const Colors &colors,
                                   qreal devicePixelRatio = 1.0, const SymbolPainter &symbols = {});

    // A square tray icon: the first text alone when it fits at a readable size, else the icon;
    // with the outline colour set, everything drawn gets a rim of about a sixteenth of the size.
    static QImage renderTrayIcon(const StatusItemDisplay &display, const Colors &colors, int pixels);

private:
    static QImage renderTrayFace(const StatusItemDisplay &display, const Colors &colors, int pixels);
};

} // namespace quillpane
