#include "app/DropDownCorners.h"

#include "app/DropDownFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace quillpane {

DropDownCorners::DropDownCorners(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("drop-down-corners"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void DropDownCorners::paintEvent(QPaintEvent *)
{
    constexpr int margin = DropDownFrame::kShadowMargin;
    constexpr int radius = DropDownFrame::kCornerRadius;
    const QRect card = rect().adjusted(margin, margin, -margin, -margin);
    if (card.width() < 2 * radius || card.height() < 2 * radius)
        return;
    // The squares inside the card's corners: whole pixels, so the clip itself cuts nothing.
    QRegion corners;
    corners += QRect(card.topLeft(), QSize(radius, radius));
    corners += QRect(QPoint(card.right() - radius + 1, card.top()), QSize(radius, radius));
    corners += QRect(QPoint(card.left(), card.bottom() - radius + 1), QSize(radius, radius));
    corners += QRect(QPoint(card.right() - radius + 1, card.bottom() - radius + 1), QSize(radius, radius));
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(card));
    outside.addRoundedRect(QRectF(card), radius, radius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(corners);
    painter.setPen(Qt::NoPen);
    // Away with the content outside the curve, in part where the curve crosses a pixel...
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(outside, Qt::black);
    // ...and the shadow behind it, as the frame draws it there.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    DropDownFrame::paintShadow(painter, QRectF(card));
}

} // namespace quillpane
