#pragma once

// The named symbols the program draws itself ("chart.bar.fill", "tray.fill"), painted with
// QPainter paths so that every platform and every test sees the same pixels. A name the
// catalog does not know draws nothing.

#include <QColor>
#include <QImage>

#include <string>

class QPainter;
class QRectF;

namespace quillpane {

class SymbolCatalog
{
public:
    static bool contains(const std::string &name);
    // Fills the symbol, scaled to the square centred in rect, in one colour; false (and
    // nothing painted) for an unknown name.
    static bool paint(QPainter &painter, const QRectF &rect, const std::string &name, const QColor &color);
    // The symbol on a transparent square of that many pixels; a null image for an unknown name.
    static QImage image(const std::string &name, int pixels, const QColor &color);
};

} // namespace quillpane
