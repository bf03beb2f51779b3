/*
 * Paints an agent's badge and turns tracker colour names into colours. setLook stores the symbol
 * and colour and asks for a repaint only when either one changed. paintEvent then fills the
 * rounded square with a top-to-bottom gradient and draws the white symbol centred on it.
 */
#include "ui/agents/AgentBadge.h"

#include "ui/agents/AgentCardModel.h"
#include "ui/style/SymbolCatalog.h"

#include <QLinearGradient>
#include <QPainter>

namespace quillpane {

AdaptiveColor agentColor(const std::string &name)
{
    // A name the colour table cannot resolve falls back to system orange, the same colour a new
    // badge starts with.
    return colorFromString(name).value_or(systemColor(SystemColor::orange));
}

AgentBadge::AgentBadge(int side, double radius, int symbolPixels, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_symbolPixels(symbolPixels)
    , m_color(systemColor(SystemColor::orange))
{
    setFixedSize(side, side);
}

void AgentBadge::setLook(const AgentLook &look)
{
    AdaptiveColor color = agentColor(look.color);
    // An unchanged look returns before update(), so repeated calls with the same look cost no
    // repaint.
    if (look.icon == m_symbol && color == m_color)
        return;
    m_symbol = look.icon;
    m_color = color;
    update();
}

void AgentBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = resolvedColor(m_color, *this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, color);
    fill.setColorAt(1, withAlpha(color, 0.7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    const double side = m_symbolPixels;
    // The symbol's square is centred in the badge. For example, a 40-pixel badge with a 20-pixel
    // symbol puts the square's corner at (10, 10).
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    SymbolCatalog::paint(painter, square, m_symbol, Qt::white);
}

} // namespace quillpane
