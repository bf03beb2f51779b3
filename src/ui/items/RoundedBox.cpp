/*
 * Paints a rounded box from a RoundedBoxLook, either as a widget of its own or through the static
 * paint for views that draw their boxes themselves.
 */
#include "ui/items/RoundedBox.h"

#include <QPainter>

namespace quillpane {

RoundedBox::RoundedBox(const RoundedBoxLook &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
}

void RoundedBox::paint(QPainter &painter, const QRectF &rect, const RoundedBoxLook &look,
                       const QWidget &widget)
{
    // save and restore leave the caller's painter state as it was when another view calls paint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The opacity replaces the tone's own alpha rather than multiplying it.
    QColor fill = resolvedColor(look.fillTone, widget);
    fill.setAlphaF(float(look.fillOpacity));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, look.radius, look.radius);
    // Without a border tone, only the fill is drawn.
    if (look.borderTone) {
        QColor border = resolvedColor(*look.borderTone, widget);
        border.setAlphaF(float(look.borderOpacity));
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        // Inside the edge: the stroke's centre half a point in.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), look.radius - 0.5, look.radius - 0.5);
    }
    painter.restore();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look, *this);
}

} // namespace quillpane
