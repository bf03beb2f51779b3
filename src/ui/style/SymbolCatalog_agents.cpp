// The symbols of the agent views: the agent badge's fallback, the headline figures, the
// session clock and the checkpoint controls.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>

namespace quillpane {

using namespace symbolPaths;

namespace {

// The ring every outline circle symbol in this file shares: radius 6.6 about the centre (8, 8) of
// the 16-unit square, leaving 1.4 units to each edge for the line width of 1.3.
QPainterPath ring()
{
    QPainterPath circle;
    circle.addEllipse(QPointF(8, 8), 6.6, 6.6);
    return stroked(circle, 1.3);
}

// Two lobes seen from above, with a fold down the middle and one in each half.
QPainterPath brain()
{
    // The outline starts and ends at the top notch (8, 2.5). It runs round the left lobe to the
    // bottom notch at (8, 13.5), then up the right lobe, so the six curves close where they began.
    QPainterPath outline;
    outline.moveTo(8, 2.5);
    outline.cubicTo(6, 0.5, 2.5, 1.5, 2.5, 4.5);
    outline.cubicTo(0.5, 5.5, 0.5, 9.5, 2.5, 10.5);
    outline.cubicTo(2.5, 13.5, 6, 15, 8, 13.5);
    outline.cubicTo(10, 15, 13.5, 13.5, 13.5, 10.5);
    outline.cubicTo(15.5, 9.5, 15.5, 5.5, 13.5, 4.5);
    outline.cubicTo(13.5, 1.5, 10, 0.5, 8, 2.5);
    outline.closeSubpath();
    // The middle fold joins the outline at both notches. The two short folds mirror each other
    // about x = 8 (4 against 12, 5.5 against 10.5, 5 against 11).
    QPainterPath folds;
    folds.moveTo(8, 2.5);
    folds.lineTo(8, 13.5);
    folds.moveTo(4, 6.5);
    folds.cubicTo(5.5, 6, 6, 7.5, 5, 9);
    folds.moveTo(12, 6.5);
    folds.cubicTo(10.5, 6, 10, 7.5, 11, 9);
    // The folds get a narrower width (1.1) than the outline (1.3); the union returns the two as
    // one path.
    return stroked(outline, 1.3).united(stroked(folds, 1.1));
}

// The S is three cubic curves from the upper right to the lower left and spans about y 4.4 to
// 11.9. The separate move to (8, 3.2) starts the upright stroke, which overshoots the S by about 1
// unit at each end.
QPainterPath dollarsignCircleFill()
{
    QPainterPath sign;
    sign.moveTo(10.4, 5.6);
    sign.cubicTo(9.6, 4.4, 5.6, 4.2, 5.6, 6.3);
    sign.cubicTo(5.6, 8.2, 10.5, 7.6, 10.5, 9.8);
    sign.cubicTo(10.5, 11.9, 6.4, 11.7, 5.5, 10.4);
    sign.moveTo(8, 3.2);
    sign.lineTo(8, 12.8);
    return discWithout(stroked(sign, 1.3));
}

// Two slanted uprights and two bars make the # sign. Each upright moves 0.8 left over its 7.6-unit
// height, about 0.3 over the 2.8 between the bars, which is why the lower bar (4.2 to 11.4) sits
// 0.3 left of the upper one (4.5 to 11.7).
QPainterPath numberCircleFill()
{
    QPainterPath sign;
    sign.moveTo(6.9, 4.2);
    sign.lineTo(6.1, 11.8);
    sign.moveTo(10, 4.2);
    sign.lineTo(9.2, 11.8);
    sign.moveTo(4.5, 6.6);
    sign.lineTo(11.7, 6.6);
    sign.moveTo(4.2, 9.4);
    sign.lineTo(11.4, 9.4);
    return discWithout(stroked(sign, 1.2));
}

QPainterPath clockOutline()
{
    QPainterPath hands;
    hands.moveTo(8, 4.2);
    hands.lineTo(8, 8);
    hands.lineTo(10.6, 9.6);
    return ring().united(stroked(hands, 1.3));
}

// An open circle turning against the clock, its head at the top left.
QPainterPath counterclockwiseArc(QRectF box, qreal width)
{
    // arcMoveTo only positions the pen, at 110 degrees on the box's ellipse (Qt counts degrees
    // counterclockwise from three o'clock). arcTo then sweeps 300 degrees, ending at 410 = 50
    // degrees and leaving a 60-degree gap at the top between 50 and 110.
    QPainterPath arc;
    arc.arcMoveTo(box, 110);
    arc.arcTo(box, 110, 300);
    QPainterPath path = stroked(arc, width);
    // The head's three corners are fixed offsets from the arc's first point, so the head follows
    // the box but keeps its size. For the 6.8-unit box that point is about (6.84, 4.80); for the
    // 12-unit box of clockArrowCirclepath it is about (5.95, 2.36).
    const QPointF start = arc.pointAtPercent(0);
    QPainterPath head;
    head.moveTo(start + QPointF(-2.6, -1.2));
    head.lineTo(start + QPointF(1.6, -2.4));
    head.lineTo(start + QPointF(0.4, 2));
    head.closeSubpath();
    return path.united(head);
}

// The arrowed arc has radius 3.4 inside the ring's 6.6, leaving 3.2 units between their centre
// lines.
QPainterPath arrowCounterclockwiseCircle()
{
    return ring().united(counterclockwiseArc(QRectF(4.6, 4.6, 6.8, 6.8), 1.2));
}

// The arms run from 4.8 to 11.2, 3.2 either side of the centre, which leaves them 3.4 units inside
// the ring's radius.
QPainterPath plusCircle()
{
    QPainterPath plus;
    plus.moveTo(8, 4.8);
    plus.lineTo(8, 11.2);
    plus.moveTo(4.8, 8);
    plus.lineTo(11.2, 8);
    return ring().united(stroked(plus, 1.3));
}

QPainterPath ellipsisCircle()
{
    // The three dots, of radius 1 and 3 units apart on the centre line, go straight onto the
    // ring's path as extra ellipses rather than through a union.
    QPainterPath path = ring();
    for (qreal x : { 5.0, 8.0, 11.0 })
        path.addEllipse(QPointF(x, 8), 1, 1);
    return path;
}

// A clock whose rim is an arrow turning back.
QPainterPath clockArrowCirclepath()
{
    // Here the arrowed arc has a 12-unit box, radius 6, so it is the clock's rim and ring() is not
    // used. Its hands start at y 5 rather than 4.2, so they stay inside the smaller rim.
    QPainterPath hands;
    hands.moveTo(8, 5);
    hands.lineTo(8, 8);
    hands.lineTo(10.2, 9.4);
    return counterclockwiseArc(QRectF(2, 2, 12, 12), 1.4).united(stroked(hands, 1.3));
}

} // namespace

// The table is a function-local static, so it is built on the first call only, and C++ runs that
// initialisation once even with several threads. Every call returns a reference to the same
// vector. Entries hold function pointers, so this function builds no path itself.
const std::vector<NamedSymbol> &symbolPaths::agentSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "brain", &brain },
        { "dollarsign.circle.fill", &dollarsignCircleFill },
        { "number.circle.fill", &numberCircleFill },
        { "clock", &clockOutline },
        { "arrow.counterclockwise.circle", &arrowCounterclockwiseCircle },
        { "plus.circle", &plusCircle },
        { "ellipsis.circle", &ellipsisCircle },
        { "clock.arrow.circlepath", &clockArrowCirclepath },
    };
    return symbols;
}

} // namespace quillpane
