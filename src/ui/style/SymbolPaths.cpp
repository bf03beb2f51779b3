/*
 * Shared shapes for the symbol catalogue's 16 by 16 grid. stroked turns lines into filled outlines
 * with round caps and joins. The other helpers build slashes, marks, badges, the ring and the page
 * from those outlines, using the path boolean operations. Each catalogue file combines these
 * pieces into its named symbols.
 */
#include "ui/style/SymbolPaths.h"

#include <QPainterPathStroker>
#include <QRectF>

namespace quillpane::symbolPaths {

QPainterPath stroked(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // createStroke returns the area a pen of this width would cover. That area can then be united
    // with or subtracted from other shapes.
    return stroker.createStroke(path);
}

QPainterPath slashed(const QPainterPath &base, QPointF from, QPointF to, qreal gapWidth)
{
    QPainterPath slash;
    slash.moveTo(from);
    slash.lineTo(to);
    // The gap is cut first and the slash added after it, so the slash itself is never cut.
    return base.subtracted(stroked(slash, gapWidth)).united(stroked(slash, 1.4));
}

QPainterPath trianglePath()
{
    QPainterPath path;
    path.moveTo(8, 1.5);
    path.lineTo(15, 14.5);
    path.lineTo(1, 14.5);
    path.closeSubpath();
    return path;
}

QPainterPath exclamation(qreal x, qreal top, qreal bottom)
{
    QPainterPath path;
    // The bar ends at bottom minus 2.6. The dot of radius 0.9 spans bottom minus 1.8 to bottom,
    // which leaves a gap of 0.8 between them.
    path.addRoundedRect(QRectF(x - 0.8, top, 1.6, bottom - top - 2.6), 0.8, 0.8);
    path.addEllipse(QPointF(x, bottom - 0.9), 0.9, 0.9);
    return path;
}

QPainterPath questionMark(QPointF centre, qreal size)
{
    QPainterPath hook;
    hook.arcMoveTo(QRectF(centre.x() - size / 2, centre.y() - size, size, size), 160);
    // The arc runs from 160 degrees clockwise through 250 degrees, ending at the circle's lowest
    // point, directly above centre. From there the stem drops to 0.3 × size below centre, and the
    // dot is centred at 0.8 × size.
    hook.arcTo(QRectF(centre.x() - size / 2, centre.y() - size, size, size), 160, -250);
    hook.lineTo(centre.x(), centre.y() + size * 0.3);
    QPainterPath path = stroked(hook, size * 0.28);
    path.addEllipse(QPointF(centre.x(), centre.y() + size * 0.8), size * 0.16, size * 0.16);
    return path;
}

QPainterPath withBadge(const QPainterPath &base, const QPainterPath &mark)
{
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 4.6, 4.6);
    // The hole, of radius 4.6 around (12, 12), clears the base wherever x and y come near the
    // corner. The mark is added as given, without clipping.
    return base.subtracted(hole).united(mark);
}

QPainterPath pageOutline()
{
    QPainterPath page;
    page.moveTo(3, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(13, 5);
    page.lineTo(13, 14.5);
    page.lineTo(3, 14.5);
    page.closeSubpath();
    return page;
}

QPainterPath ring()
{
    QPainterPath path;
    path.addEllipse(QPointF(8, 8), 6.6, 6.6);
    // The 1.5 stroke on radius 6.6 covers radii 5.85 to 7.35, which is 0.65 to 15.35 on each axis.
    return stroked(path, 1.5);
}

QPainterPath discWithout(const QPainterPath &mark, QPointF centre, qreal radius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // A mark reaching past the disc changes nothing outside it, since only the disc's area is
    // kept.
    return disc.subtracted(mark);
}

} // namespace quillpane::symbolPaths
