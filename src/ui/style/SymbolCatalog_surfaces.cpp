// The symbols of the desktop panels and the notch: source marks, activity dots and chips.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>

namespace quillpane {

using namespace symbolPaths;

namespace {

QPainterPath circleFill()
{
    QPainterPath disc;
    // Radius 7 around the centre fills 1 to 15 on each axis, the same disc that discWithout uses
    // by default.
    disc.addEllipse(QPointF(8, 8), 7, 7);
    return disc;
}

QPainterPath dollarsignCircle()
{
    QPainterPath sign;
    // The S is drawn as three cubic curves, from the upper right to the lower left. With its 0.55
    // cap, the bar's ends reach 3.05 and 12.95. Both lie inside the ring's inner edge, which sits
    // at 8 ± 5.85 (2.15 to 13.85).
    sign.moveTo(10.4, 5.6);
    sign.cubicTo(9.6, 4.4, 5.6, 4.2, 5.6, 6.3);
    sign.cubicTo(5.6, 8.2, 10.5, 7.6, 10.5, 9.8);
    sign.cubicTo(10.5, 11.9, 6.4, 11.7, 5.5, 10.4);
    sign.moveTo(8, 3.6);
    sign.lineTo(8, 12.4);
    return ring().united(stroked(sign, 1.1));
}

QPainterPath doc()
{
    QPainterPath sheet = pageOutline();
    // The fold is an L from the top edge down and across to the right edge. It ends on the two
    // ends of the page's cut corner and is stroked together with the page.
    sheet.moveTo(9.5, 1.5);
    sheet.lineTo(9.5, 5);
    sheet.lineTo(13, 5);
    return stroked(sheet, 1.3);
}

QPainterPath message()
{
    QPainterPath bubble;
    bubble.addEllipse(QRectF(1.5, 2, 13, 10.5));
    QPainterPath tail;
    tail.moveTo(3.2, 10);
    tail.lineTo(2, 14.5);
    tail.lineTo(6.5, 12.2);
    // The union treats the open tail as a closed area. Merging it into the bubble before stroking
    // traces one outline, with no line across the tail's base.
    return stroked(bubble.united(tail), 1.3);
}

// Two arcs chasing each other, each ending in an arrow head.
QPainterPath arrowTriangleCirclepath()
{
    QPainterPath arcs;
    // Negative sweeps run clockwise, 200 to 50 degrees and 20 to minus 130, so the arcs turn the
    // opposite way from refreshArrows.
    arcs.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 200);
    arcs.arcTo(QRectF(2.5, 2.5, 11, 11), 200, -150);
    arcs.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 20);
    arcs.arcTo(QRectF(2.5, 2.5, 11, 11), 20, -150);
    QPainterPath heads;
    heads.moveTo(11.2, 1.6);
    heads.lineTo(14.6, 4.4);
    heads.lineTo(10.6, 5.6);
    heads.closeSubpath();
    heads.moveTo(4.8, 14.4);
    heads.lineTo(1.4, 11.6);
    heads.lineTo(5.4, 10.4);
    heads.closeSubpath();
    // The heads are closed triangles, added as filled areas without a stroke.
    return stroked(arcs, 1.3).united(heads);
}

} // namespace

const std::vector<NamedSymbol> &symbolPaths::surfaceSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "circle", &ring },
        { "circle.fill", &circleFill },
        { "dollarsign.circle", &dollarsignCircle },
        { "doc", &doc },
        { "message", &message },
        { "arrow.triangle.2.circlepath", &arrowTriangleCirclepath },
    };
    return symbols;
}

} // namespace quillpane
