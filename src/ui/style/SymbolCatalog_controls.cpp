// The symbols of the controls and the window chrome: arrows, toolbar and footer glyphs, item
// value marks, the cloud and pin buttons.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace quillpane {

using namespace symbolPaths;

namespace {

// The arc starts at 60 degrees and sweeps -300, which is clockwise on screen, ending at 120
// degrees and leaving a gap at the top. The start point on this 12-unit box is (11, 2.8), and the
// fixed head triangle is drawn round it.
QPainterPath arrowClockwise()
{
    QPainterPath arc;
    const QRectF box(2, 2, 12, 12);
    arc.arcMoveTo(box, 60);
    arc.arcTo(box, 60, -300);
    QPainterPath path = stroked(arc, 1.8);
    QPainterPath head;
    head.moveTo(11, 0.5);
    head.lineTo(14.5, 4);
    head.lineTo(9.5, 5.5);
    head.closeSubpath();
    return path.united(head);
}

QPainterPath arrowDownToLine()
{
    // Shaft, head and base line are three subpaths of one path, so a single stroke of 1.8 gives
    // them all the same weight.
    QPainterPath path;
    path.moveTo(8, 1.5);
    path.lineTo(8, 10);
    path.moveTo(4, 6.5);
    path.lineTo(8, 10.5);
    path.lineTo(12, 6.5);
    path.moveTo(2.5, 14);
    path.lineTo(13.5, 14);
    return stroked(path, 1.8);
}

QPainterPath menubarDockRectangle()
{
    // A screen with a bar along its top and a dock along its bottom.
    QPainterPath frame;
    // The bar along the top and the dock are added as filled shapes on top of the stroked frame.
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath path = stroked(frame, 1.3);
    path.addRect(QRectF(1.5, 2.5, 13, 2.4));
    path.addRoundedRect(QRectF(4.5, 10, 7, 1.8), 0.9, 0.9);
    return path;
}

QPainterPath eyeOutline()
{
    // Both quadratic curves run between the corners (1, 8) and (15, 8), with control points 7.5
    // above and below y = 8. A quadratic's middle lies half way to its control point, so the lid
    // opens 3.75 each way, enough room for the pupil of radius 2.6.
    QPainterPath lid;
    lid.moveTo(1, 8);
    lid.quadTo(8, 0.5, 15, 8);
    lid.quadTo(8, 15.5, 1, 8);
    lid.closeSubpath();
    QPainterPath path = stroked(lid, 1.3);
    path.addEllipse(QPointF(8, 8), 2.6, 2.6);
    return path;
}

QPainterPath eyeSlash()
{
    // The slash here runs from (2.5, 1.5) to (13.5, 14.5). icloud.slash and pin.slash use (2.5,
    // 2.5) to (13.5, 13.5), all with the same 3.2.
    return slashed(eyeOutline(), QPointF(2.5, 1.5), QPointF(13.5, 14.5), 3.2);
}

QPainterPath plusCircleFill()
{
    // A bold cross, so it still reads at the 12 to 14 pixels of the header and buttons.
    QPainterPath upright, across;
    // Each arm is 2.2 wide and 8.8 long and centred on (8, 8) (6.9 + 1.1, 3.6 + 4.4). A corner
    // radius of half the width rounds the ends. The arms are united first, so discWithout receives
    // their overlap as one area.
    upright.addRoundedRect(QRectF(6.9, 3.6, 2.2, 8.8), 1.1, 1.1);
    across.addRoundedRect(QRectF(3.6, 6.9, 8.8, 2.2), 1.1, 1.1);
    return discWithout(upright.united(across));
}

QPainterPath link()
{
    // Two chain links at an angle.
    QPainterPath links;
    // The links are drawn flat and centred on the origin, one from x -5.2 to 2.2 and one from -2.2
    // to 5.2, overlapping by 4.4 units.
    links.addRoundedRect(QRectF(-5.2, -2.2, 7.4, 4.4), 2.2, 2.2);
    links.addRoundedRect(QRectF(-2.2, -2.2, 7.4, 4.4), 2.2, 2.2);
    QTransform turn;
    turn.translate(8, 8);
    // With QTransform the last call acts first on the points: the links turn -45 degrees about the
    // origin and are then moved by (8, 8). On screen, with y down, -45 is counterclockwise, so the
    // links run from the lower left to the upper right.
    turn.rotate(-45);
    return turn.map(stroked(links, 1.5));
}

QPainterPath arrowRight()
{
    QPainterPath path;
    path.moveTo(2, 8);
    path.lineTo(14, 8);
    path.moveTo(9, 3.5);
    path.lineTo(14, 8);
    path.lineTo(9, 12.5);
    return stroked(path, 1.8);
}

QPainterPath arrowUpRight()
{
    QPainterPath path;
    path.moveTo(3, 13);
    path.lineTo(13, 3);
    path.moveTo(6, 3);
    path.lineTo(13, 3);
    path.lineTo(13, 10);
    return stroked(path, 1.8);
}

// The width of 2 is the heaviest stroke in this file, shared only with verticalArrow.
QPainterPath chevronDown()
{
    QPainterPath path;
    path.moveTo(3, 5.5);
    path.lineTo(8, 10.5);
    path.lineTo(13, 5.5);
    return stroked(path, 2);
}

// A body disc of radius 5.2 with eight teeth, one every 45 degrees. Each tooth is first placed at
// the top, from y 0.6 to 4.0, so it overlaps the disc's top edge at 2.8 by 1.2 units and the union
// fuses them.
QPainterPath gear()
{
    QPainterPath path;
    path.addEllipse(QPointF(8, 8), 5.2, 5.2);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(6.9, 0.6, 2.2, 3.4), 0.5, 0.5);
        // Translate, rotate, translate back: the last call acts first, so each tooth is turned
        // about (8, 8) rather than the origin. For example, i = 2 turns 90 degrees clockwise and
        // puts the tooth at three o'clock.
        QTransform turn;
        turn.translate(8, 8);
        turn.rotate(i * 45.0);
        turn.translate(-8, -8);
        path = path.united(turn.map(tooth));
    }
    // The hole's radius of 2.2 leaves a solid band 3 units wide out to the body's edge at 5.2.
    QPainterPath hole;
    hole.addEllipse(QPointF(8, 8), 2.2, 2.2);
    return path.subtracted(hole);
}

QPainterPath rectangleGrid2x2()
{
    QPainterPath path;
    // Four 5.5-unit squares starting at 1.5 and 9.0 on each axis leave a 2-unit gap between them,
    // from 7.0 to 9.0.
    for (qreal x : { 1.5, 9.0 })
        for (qreal y : { 1.5, 9.0 })
            path.addRoundedRect(QRectF(x, y, 5.5, 5.5), 1.2, 1.2);
    return stroked(path, 1.3);
}

QPainterPath rectangle3Group()
{
    QPainterPath path;
    // A tall tile on the left and two 5-unit tiles stacked on the right, with 2 units between the
    // columns (7.5 to 9.5) and between the rows (7 to 9).
    path.addRoundedRect(QRectF(1.5, 2, 6, 12), 1.2, 1.2);
    path.addRoundedRect(QRectF(9.5, 2, 5, 5), 1.2, 1.2);
    path.addRoundedRect(QRectF(9.5, 9, 5, 5), 1.2, 1.2);
    return stroked(path, 1.3);
}

QPainterPath bellBadge()
{
    // After the bell and the clapper disc below it are built, a circle of radius 3.6 around (12.8,
    // 3.2) is cut out and a dot of radius 2.6 is put back at the same centre. This leaves a clear
    // ring 1 unit wide between the badge and the bell.
    QPainterPath bell;
    bell.moveTo(2.5, 12);
    bell.lineTo(4, 10);
    bell.lineTo(4, 7);
    bell.cubicTo(4, 4.2, 5.8, 2.5, 8, 2.5);
    bell.cubicTo(10.2, 2.5, 12, 4.2, 12, 7);
    bell.lineTo(12, 10);
    bell.lineTo(13.5, 12);
    bell.closeSubpath();
    QPainterPath path = stroked(bell, 1.3);
    path.addEllipse(QPointF(8, 13.8), 1.5, 1.5);
    QPainterPath hole;
    hole.addEllipse(QPointF(12.8, 3.2), 3.6, 3.6);
    QPainterPath dot;
    dot.addEllipse(QPointF(12.8, 3.2), 2.6, 2.6);
    return path.subtracted(hole).united(dot);
}

// Each side is a quadratic curve whose control point is the centre c, so the sides bow in towards
// c. A quadratic's middle lies half way to its control point, so the middle of each side is r/4
// from c on each axis; for the large sparkle, r = 5.5 gives 1.375.
QPainterPath fourPointStar(QPointF c, qreal r)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    return path;
}

QPainterPath sparkles()
{
    // The three stars, of radius 5.5, 3 and 2, are added as separate subpaths rather than united.
    // The large one's tips reach from x 1 to 12 and from y 4 to 15.
    QPainterPath path = fourPointStar(QPointF(6.5, 9.5), 5.5);
    path.addPath(fourPointStar(QPointF(12.5, 3.5), 3));
    path.addPath(fourPointStar(QPointF(13, 11.5), 2));
    return path;
}

// A head in profile, facing right, with the folds of a brain inside.
QPainterPath brainHeadProfile()
{
    // The head outline is left open. It starts at the back of the neck (4, 15) and ends at the
    // front (11, 15), so there is no line across the bottom. The short segments out to (15, 9.5)
    // and back to (13.5, 10) form the nose.
    QPainterPath head;
    head.moveTo(4, 15);
    head.lineTo(4, 11.5);
    head.cubicTo(1.5, 10, 1, 7, 2, 4.5);
    head.cubicTo(3.5, 1, 9, 0, 12, 2.5);
    head.cubicTo(13.5, 4, 13.5, 6, 13.5, 7);
    head.lineTo(15, 9.5);
    head.lineTo(13.5, 10);
    head.lineTo(13.5, 12);
    head.cubicTo(13.5, 13, 12.5, 13.2, 11, 13);
    head.lineTo(11, 15);
    QPainterPath folds;
    folds.moveTo(5, 8);
    folds.cubicTo(4, 5, 7, 3.5, 8, 5.5);
    folds.cubicTo(9, 3.5, 12, 4.5, 11, 7.5);
    folds.moveTo(8, 5.5);
    folds.lineTo(8, 9);
    // The head is stroked with the width stroked uses when none is given, unlike the 1.2 given for
    // the folds.
    return stroked(head).united(stroked(folds, 1.2));
}

QPainterPath iphone()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 1, 8, 14), 2, 2);
    QPainterPath path = stroked(body, 1.3);
    // The small pill near the top is 3 by 1 and centred on x = 8 (6.5 + 1.5).
    path.addRoundedRect(QRectF(6.5, 2.6, 3, 1), 0.5, 0.5);
    return path;
}

QPainterPath antennaRadiowavesLeftAndRight()
{
    QPainterPath waves;
    // Each radius adds two 80-degree arcs centred on (8, 7): one from -40 to 40 degrees on the
    // right and one from 140 to 220 on the left. arcMoveTo before each arc starts a new subpath,
    // so no line joins the arcs.
    for (qreal r : { 3.6, 6.4 }) {
        const QRectF box(8 - r, 7 - r, 2 * r, 2 * r);
        waves.arcMoveTo(box, -40);
        waves.arcTo(box, -40, 80);
        waves.arcMoveTo(box, 140);
        waves.arcTo(box, 140, 80);
    }
    // The mast starts at y 8.5, inside the centre dot, whose bottom is at 7 + 1.7 = 8.7, so the
    // two meet with no gap.
    waves.moveTo(8, 8.5);
    waves.lineTo(8, 15);
    QPainterPath path = stroked(waves, 1.4);
    path.addEllipse(QPointF(8, 7), 1.7, 1.7);
    return path;
}

QPainterPath verticalArrow(bool up)
{
    // Up mirrors down about y = 8: each pair of values sums to 16 (2.5 and 13.5, 14 and 2, 7 and
    // 9). The wings sit 4.5 back from the tip and 4.5 either side of the shaft.
    const qreal tip = up ? 2.5 : 13.5;
    const qreal tail = up ? 14 : 2;
    const qreal wing = up ? 7 : 9;
    QPainterPath path;
    path.moveTo(8, tail);
    path.lineTo(8, tip);
    path.moveTo(3.5, wing);
    path.lineTo(8, tip);
    path.lineTo(12.5, wing);
    return stroked(path, 2);
}

QPainterPath arrowUp()
{
    return verticalArrow(true);
}

QPainterPath arrowDown()
{
    return verticalArrow(false);
}

QPainterPath minusSign()
{
    QPainterPath path;
    // A filled bar rather than a stroke: 2 high, centred on y = 8, with ends rounded by a radius
    // of half its height.
    path.addRoundedRect(QRectF(2.5, 7, 11, 2), 1, 1);
    return path;
}

QPainterPath checkmarkCircleFill()
{
    QPainterPath check;
    check.moveTo(4.8, 8.2);
    check.lineTo(7, 10.5);
    check.lineTo(11.2, 5.6);
    // The check is stroked 1.6 wide here, against 2.0 for the bare checkmark.
    return discWithout(stroked(check, 1.6));
}

QPainterPath xmarkCircleFill()
{
    QPainterPath cross;
    cross.moveTo(5.5, 5.5);
    cross.lineTo(10.5, 10.5);
    cross.moveTo(10.5, 5.5);
    cross.lineTo(5.5, 10.5);
    return discWithout(stroked(cross, 1.6));
}

// The bare marks of an action's outcome, and the overflow menu's dots.
QPainterPath checkmark()
{
    QPainterPath check;
    check.moveTo(2.5, 8.5);
    check.lineTo(6.2, 12.2);
    check.lineTo(13.5, 3.8);
    return stroked(check, 2.0);
}

QPainterPath xmark()
{
    QPainterPath cross;
    cross.moveTo(3.5, 3.5);
    cross.lineTo(12.5, 12.5);
    cross.moveTo(12.5, 3.5);
    cross.lineTo(3.5, 12.5);
    return stroked(cross, 2.0);
}

QPainterPath ellipsis()
{
    QPainterPath dots;
    // Dots of radius 1.5, 5 units apart, so their outer edges reach 1.5 and 14.5.
    for (double x : { 3.0, 8.0, 13.0 })
        dots.addEllipse(QPointF(x, 8), 1.5, 1.5);
    return dots;
}

QPainterPath infoCircleFill()
{
    QPainterPath mark;
    // The dot's bottom is at 4.8 + 1.1 = 5.9, which leaves a 1.1 gap above the stem that starts at
    // 7. infoCircle among the form symbols uses the same mark.
    mark.addEllipse(QPointF(8, 4.8), 1.1, 1.1);
    mark.addRoundedRect(QRectF(7.2, 7, 1.6, 5.2), 0.8, 0.8);
    return discWithout(mark);
}

QPainterPath clockFill()
{
    QPainterPath hands;
    hands.moveTo(8, 4);
    hands.lineTo(8, 8);
    hands.lineTo(10.8, 9.6);
    return discWithout(stroked(hands, 1.5));
}

QPainterPath textBubbleFill()
{
    QPainterPath bubble;
    // The tail's top at y 11 lies inside the bubble, which ends at 12, so the union joins them
    // without a seam. The two text lines are then cut out of that solid.
    bubble.addRoundedRect(QRectF(1, 2, 14, 10), 3, 3);
    QPainterPath tail;
    tail.moveTo(4, 11);
    tail.lineTo(4, 15);
    tail.lineTo(8.5, 11);
    tail.closeSubpath();
    QPainterPath lines;
    lines.moveTo(4.5, 5.5);
    lines.lineTo(11.5, 5.5);
    lines.moveTo(4.5, 8.5);
    lines.lineTo(9.5, 8.5);
    return bubble.united(tail).subtracted(stroked(lines, 1.3));
}

QPainterPath chartBarXaxis()
{
    QPainterPath path;
    // All three bars stand on y 13 (8 + 5, 3 + 10, 6 + 7). The base line runs from 14 to 15.4, 1
    // unit below them.
    path.addRoundedRect(QRectF(2.5, 8, 2.6, 5), 0.6, 0.6);
    path.addRoundedRect(QRectF(6.7, 3, 2.6, 10), 0.6, 0.6);
    path.addRoundedRect(QRectF(10.9, 6, 2.6, 7), 0.6, 0.6);
    path.addRoundedRect(QRectF(1, 14, 14, 1.4), 0.7, 0.7);
    return path;
}

QPainterPath chartXyaxisLine()
{
    QPainterPath axes;
    axes.moveTo(1.5, 1.5);
    axes.lineTo(1.5, 14.5);
    axes.lineTo(14.5, 14.5);
    QPainterPath line;
    line.moveTo(4, 11);
    line.lineTo(7.5, 6.5);
    line.lineTo(10, 9);
    line.lineTo(14, 3.5);
    return stroked(axes, 1.3).united(stroked(line, 1.6));
}

QPainterPath trash()
{
    // Can, lid and ribs are stroked separately so the ribs can be thinner (1.1 against 1.4), then
    // the three are united. The can's sides start at y 4.5, just under the lid line at 4.
    QPainterPath can;
    can.moveTo(3.5, 4.5);
    can.lineTo(4.6, 14.5);
    can.lineTo(11.4, 14.5);
    can.lineTo(12.5, 4.5);
    QPainterPath lid;
    lid.moveTo(1.8, 4);
    lid.lineTo(14.2, 4);
    lid.moveTo(6, 4);
    lid.lineTo(6, 1.8);
    lid.lineTo(10, 1.8);
    lid.lineTo(10, 4);
    QPainterPath ribs;
    for (qreal x : { 6.4, 9.6 }) {
        ribs.moveTo(x, 7);
        ribs.lineTo(x, 12);
    }
    return stroked(can, 1.4).united(stroked(lid, 1.4)).united(stroked(ribs, 1.1));
}

QPainterPath cloudShape()
{
    QPainterPath path;
    // The lambda captures path by reference, so each puff call unites one more disc into the same
    // outline.
    const auto puff = [&path](QPointF centre, qreal radius) {
        QPainterPath disc;
        disc.addEllipse(centre, radius, radius);
        path = path.united(disc);
    };
    puff(QPointF(4.8, 10), 3.2);
    puff(QPointF(8.4, 7.4), 4.2);
    puff(QPointF(11.6, 10.2), 2.8);
    QPainterPath base;
    // The base runs from x 4.8 to 11.6, between the centres of the left and right puffs, and fills
    // the dip beneath them.
    base.addRoundedRect(QRectF(4.8, 9, 6.8, 4.2), 1, 1);
    return path.united(base);
}

QPainterPath icloudSlash()
{
    // cloudShape is solid, so it is stroked 1.3 wide to get an outline before the slash. pinSlash
    // uses the pin as it is.
    return slashed(stroked(cloudShape(), 1.3), QPointF(2.5, 2.5), QPointF(13.5, 13.5), 3.2);
}

QPainterPath pinShape()
{
    // A push pin leaning right: round head, collar and needle.
    QPainterPath pin;
    pin.addEllipse(QPointF(8, 4.2), 3.2, 3.2);
    pin.addRoundedRect(QRectF(5, 6.8, 6, 2.2), 1, 1);
    QPainterPath needle;
    needle.moveTo(8, 9);
    needle.lineTo(8, 14.5);
    pin = pin.united(stroked(needle, 1.3));
    QTransform lean;
    lean.translate(8, 8);
    // A 30-degree turn about the centre (8, 8), so the pin stays in the middle of the square.
    // Positive angles turn clockwise on screen, which tips the head to the right.
    lean.rotate(30);
    lean.translate(-8, -8);
    return lean.map(pin);
}

QPainterPath pinSlash()
{
    return slashed(pinShape(), QPointF(2.5, 2.5), QPointF(13.5, 13.5), 3.2);
}

QPainterPath pencil()
{
    QPainterPath body;
    // The pencil is built upright around the origin, its body from y -7 to 3.5 and its tip
    // pointing down to y 7. It is then turned 45 degrees clockwise, which carries the tip to the
    // lower left, and moved to (8, 8).
    body.addRoundedRect(QRectF(-1.6, -7, 3.2, 10.5), 0.6, 0.6);
    QPainterPath tip;
    tip.moveTo(-1.6, 4.2);
    tip.lineTo(1.6, 4.2);
    tip.lineTo(0, 7);
    tip.closeSubpath();
    body = body.united(tip);
    QTransform turn;
    turn.translate(8, 8);
    turn.rotate(45);
    return turn.map(body);
}

QPainterPath rectangleTopthirdInsetFilled()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath path = stroked(frame, 1.3);
    // The inset bar is 8 by 2.6 and starts 2.5 below the frame's top edge at 2.5.
    path.addRoundedRect(QRectF(4, 5, 8, 2.6), 1, 1);
    return path;
}

} // namespace

// Built once on the first call. bell.badge and bell.badge.fill both point at bellBadge, so the two
// names draw the same path.
const std::vector<NamedSymbol> &symbolPaths::controlSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "cloud.fill", &cloudShape },
        { "icloud.slash", &icloudSlash },
        { "pin", &pinShape },
        { "pin.slash", &pinSlash },
        { "pencil", &pencil },
        { "rectangle.topthird.inset.filled", &rectangleTopthirdInsetFilled },
        { "arrow.clockwise", &arrowClockwise },
        { "arrow.down.to.line", &arrowDownToLine },
        { "arrow.right", &arrowRight },
        { "arrow.up.right", &arrowUpRight },
        { "chevron.down", &chevronDown },
        { "gear", &gear },
        { "rectangle.grid.2x2", &rectangleGrid2x2 },
        { "rectangle.3.group", &rectangle3Group },
        { "bell.badge", &bellBadge },
        { "bell.badge.fill", &bellBadge },
        { "sparkles", &sparkles },
        { "brain.head.profile", &brainHeadProfile },
        { "iphone", &iphone },
        { "antenna.radiowaves.left.and.right", &antennaRadiowavesLeftAndRight },
        { "menubar.dock.rectangle", &menubarDockRectangle },
        { "eye", &eyeOutline },
        { "eye.slash", &eyeSlash },
        { "plus.circle.fill", &plusCircleFill },
        { "link", &link },
        { "arrow.up", &arrowUp },
        { "arrow.down", &arrowDown },
        { "minus", &minusSign },
        { "checkmark.circle.fill", &checkmarkCircleFill },
        { "xmark.circle.fill", &xmarkCircleFill },
        { "checkmark", &checkmark },
        { "xmark", &xmark },
        { "ellipsis", &ellipsis },
        { "info.circle.fill", &infoCircleFill },
        { "clock.fill", &clockFill },
        { "text.bubble.fill", &textBubbleFill },
        { "chart.bar.xaxis", &chartBarXaxis },
        { "chart.xyaxis.line", &chartXyaxisLine },
        { "trash", &trash },
    };
    return symbols;
}

} // namespace quillpane
