/*
 * Paints a fixed square tile: a rounded rectangle whose fill runs from the resolved system colour
 * at the top to that colour at 70 % alpha at the bottom, with the symbol drawn in white inside a
 * centred square of m_symbolPixels. setSymbol repaints only when the symbol or the colour really
 * changes.
 */
#include "ui/widgets/GradientIconTile.h"

#include "ui/style/SymbolCatalog.h"

#include <QLinearGradient>
#include <QPainter>

namespace quillpane {

GradientIconTile::GradientIconTile(std::string symbol, SystemColor color, int side, int symbolPixels,
                                   QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_color(color)
    , m_symbolPixels(symbolPixels)
{
    setFixedSize(side, side);
}

void GradientIconTile::setSymbol(std::string symbol, SystemColor color)
{
    if (symbol == m_symbol && color == m_color)
        return;
    m_symbol = std::move(symbol);
    m_color = color;
    update();
}

void GradientIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Resolved against this widget on every paint, so the tile takes the colour that resolvedColor
    // gives for it at that moment.
    const QColor base = resolvedColor(systemColor(m_color), *this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, base);
    gradient.setColorAt(1, withAlpha(base, 0.7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // Equal margin on each side centres the symbol; width stands for both axes because the tile is
    // square. A 32-wide tile with an 18-pixel symbol gives an inset of 7.
    const qreal inset = (width() - m_symbolPixels) / 2.0;
    SymbolCatalog::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_symbol, Qt::white);
}

} // namespace quillpane
