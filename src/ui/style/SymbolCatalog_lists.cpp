// The symbols of the card list and the rules editor: share arrows, the empty list, the rule
// branch and the condition and tester marks.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>

namespace quillpane {

using namespace symbolPaths;

namespace {

QPainterPath tray()
{
    QPainterPath box;
    // The tray's top edge is only two short stubs, from 2 to 3.5 and from 12.5 to 14. This leaves
    // the middle open for the arrow that each share symbol draws through it.
    box.moveTo(3.5, 7);
    box.lineTo(2, 7);
    box.lineTo(2, 14.5);
    box.lineTo(14, 14.5);
    box.lineTo(14, 7);
    box.lineTo(12.5, 7);
    return stroked(box, 1.3);
}

QPainterPath squareAndArrowDown()
{
    QPainterPath arrow;
    arrow.moveTo(8, 1.5);
    arrow.lineTo(8, 10);
    arrow.moveTo(5, 7.2);
    // The head's tip, at 10.2, lies 0.2 below the shaft's end. The round cap of the shaft is
    // therefore buried under the head's join.
    arrow.lineTo(8, 10.2);
    arrow.lineTo(11, 7.2);
    return tray().united(stroked(arrow, 1.3));
}

QPainterPath squareAndArrowUp()
{
    QPainterPath arrow;
    arrow.moveTo(8, 10);
    // The shaft is drawn from the bottom up, to the tip at 1.5, where both arms of the head meet.
    arrow.lineTo(8, 1.5);
    arrow.moveTo(5, 4.5);
    arrow.lineTo(8, 1.5);
    arrow.lineTo(11, 4.5);
    return tray().united(stroked(arrow, 1.3));
}

QPainterPath rectangleOnRectangleSlash()
{
    QPainterPath frames;
    frames.addRoundedRect(QRectF(4.5, 5.5, 10, 8), 1.5, 1.5);
    // Only the left and top edges of the back frame are drawn. The front frame covers where the
    // other two would run.
    frames.moveTo(2, 10.5);
    frames.lineTo(2, 3.5);
    frames.lineTo(11.5, 3.5);
    // Cuts a 1.2 gap along the corner-to-corner diagonal, then draws the slash in it at the 1.4
    // width that slashed uses.
    return slashed(stroked(frames, 1.2), QPointF(1.5, 1.5), QPointF(14.5, 14.5), 1.2);
}

QPainterPath refreshArrows()
{
    QPainterPath arcs;
    // Angles count counter-clockwise from three o'clock. The two 150 degree arcs, 20 to 170 and
    // 200 to 350, leave 30 degree gaps between them on a circle of radius 5.5 centred at (8, 8).
    arcs.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 20);
    arcs.arcTo(QRectF(2.5, 2.5, 11, 11), 20, 150);
    arcs.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 200);
    arcs.arcTo(QRectF(2.5, 2.5, 11, 11), 200, 150);
    QPainterPath heads;
    // Each head is an open chevron stroked like the arcs. Its corner lies close to the point where
    // one arc starts, at 20 and at 200 degrees.
    heads.moveTo(11.5, 1.8);
    heads.lineTo(13.3, 5.2);
    heads.lineTo(9.6, 5.4);
    heads.moveTo(4.5, 14.2);
    heads.lineTo(2.7, 10.8);
    heads.lineTo(6.4, 10.6);
    return stroked(arcs, 1.3).united(stroked(heads, 1.3));
}

QPainterPath arrowTriangleBranch()
{
    QPainterPath lines;
    // A stem rises from the bottom to a fork at (8, 8). The fork's two branches end at (3.5, 3)
    // and (12.5, 3).
    lines.moveTo(8, 15);
    lines.lineTo(8, 8);
    lines.lineTo(3.5, 3);
    lines.moveTo(8, 8);
    lines.lineTo(12.5, 3);
    // At the end of each branch, an open head has its corner just beyond the tip: one arm runs
    // down and one runs across.
    lines.moveTo(2.5, 5.5);
    lines.lineTo(3, 2.5);
    lines.lineTo(6, 2.5);
    lines.moveTo(13.5, 5.5);
    lines.lineTo(13, 2.5);
    lines.lineTo(10, 2.5);
    return stroked(lines, 1.3);
}

QPainterPath chevronUp()
{
    QPainterPath path;
    path.moveTo(3, 10.5);
    path.lineTo(8, 5.5);
    path.lineTo(13, 10.5);
    // A 2-wide stroke, heavier than the other list marks, with its apex at (8, 5.5).
    return stroked(path, 2);
}

QPainterPath minusCircleFill()
{
    QPainterPath bar;
    // The bar is centred on y 8 (7.1 plus 0.9). It is cut out of discWithout's default disc of
    // radius 7, so the bar shows as a hole.
    bar.addRoundedRect(QRectF(4, 7.1, 8, 1.8), 0.9, 0.9);
    return discWithout(bar);
}

QPainterPath checkmarkCircle()
{
    QPainterPath ring;
    // This ring has radius 6.5 and a 1.2 stroke, thinner than the shared ring(), which uses 6.6
    // and 1.5.
    ring.addEllipse(QPointF(8, 8), 6.5, 6.5);
    QPainterPath tick;
    tick.moveTo(5, 8.2);
    tick.lineTo(7.2, 10.4);
    tick.lineTo(11, 5.8);
    return stroked(ring, 1.2).united(stroked(tick, 1.4));
}

// The page carries no fold line, unlike doc(). The arrow's tip, at 11.5, stays above the page's
// bottom edge at 14.5.
QPainterPath arrowDownDoc()
{
    QPainterPath doc = pageOutline();
    QPainterPath arrow;
    arrow.moveTo(8, 5);
    arrow.lineTo(8, 11.5);
    arrow.moveTo(5.5, 9);
    arrow.lineTo(8, 11.5);
    arrow.lineTo(10.5, 9);
    return stroked(doc, 1.2).united(stroked(arrow, 1.2));
}

} // namespace

const std::vector<NamedSymbol> &symbolPaths::listSymbols()
{
    // Built once on first use, like the other catalogue tables. Entry names need not match the
    // function names: the rotate entry draws refreshArrows.
    static const std::vector<NamedSymbol> symbols {
        { "square.and.arrow.down", &squareAndArrowDown },
        { "square.and.arrow.up", &squareAndArrowUp },
        { "rectangle.on.rectangle.slash", &rectangleOnRectangleSlash },
        { "arrow.trianglehead.2.clockwise.rotate.90", &refreshArrows },
        { "arrow.triangle.branch", &arrowTriangleBranch },
        { "chevron.up", &chevronUp },
        { "minus.circle.fill", &minusCircleFill },
        { "checkmark.circle", &checkmarkCircle },
        { "arrow.down.doc", &arrowDownDoc },
    };
    return symbols;
}

} // namespace quillpane
