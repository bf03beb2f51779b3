/*
 * Shows one catalogue symbol centred in a fixed square; the setters repaint only on a real change,
 * and paintEvent resolves the adaptive colour against the widget at each paint.
 */
#include "ui/widgets/SymbolView.h"

#include "ui/style/SymbolCatalog.h"

#include <QPainter>

#include <algorithm>

namespace quillpane {

SymbolView::SymbolView(std::string symbol, int pixels, AdaptiveColor color, QWidget *parent, int frame)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_pixels(pixels)
    , m_color(std::move(color))
{
    // With pixels 16 and frame 24 the widget is 24 square and the symbol sits 4 px in from each
    // side; frame 0 leaves it at the symbol's size.
    const int side = std::max(pixels, frame);
    setFixedSize(side, side);
}

void SymbolView::setSymbol(std::string symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = std::move(symbol);
    update();
}

void SymbolView::setColor(AdaptiveColor color)
{
    if (color == m_color)
        return;
    m_color = std::move(color);
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = m_pixels;
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    SymbolCatalog::paint(painter, square, m_symbol, resolvedColor(m_color, *this));
}

} // namespace quillpane
