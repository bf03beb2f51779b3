// The symbols of the card editor and the settings forms: the add mark and the source tiles.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <tuple>

namespace quillpane {

using namespace symbolPaths;

namespace {

QPainterPath plus()
{
    QPainterPath upright;
    // Each bar is 2.5 wide and 13 long and centred on 8 (6.75 + 1.25). A radius of half the width
    // rounds the ends.
    upright.addRoundedRect(QRectF(6.75, 1.5, 2.5, 13), 1.25, 1.25);
    QPainterPath across;
    across.addRoundedRect(QRectF(1.5, 6.75, 13, 2.5), 1.25, 1.25);
    return upright.united(across);
}

QPainterPath globe()
{
    QPainterPath lines;
    // At y 4.6, 3.4 above the centre, the outer circle spans about x 2.46 to 13.54. The parallels
    // run from 2.6 to 13.4, so they end just inside it.
    lines.addEllipse(QPointF(8, 8), 6.5, 6.5);
    lines.addEllipse(QPointF(8, 8), 2.8, 6.5);
    lines.moveTo(1.5, 8);
    lines.lineTo(14.5, 8);
    lines.moveTo(2.6, 4.6);
    lines.lineTo(13.4, 4.6);
    lines.moveTo(2.6, 11.4);
    lines.lineTo(13.4, 11.4);
    return stroked(lines, 1.1);
}

QPainterPath terminal()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath marks;
    // A prompt chevron pointing right, then a cursor line at y 10.3, level with the chevron's
    // lower end at y 10.
    marks.moveTo(4.2, 6);
    marks.lineTo(6.6, 8);
    marks.lineTo(4.2, 10);
    marks.moveTo(8, 10.3);
    marks.lineTo(11.5, 10.3);
    return stroked(frame, 1.3).united(stroked(marks, 1.3));
}

QPainterPath docBadgeClock()
{
    QPainterPath doc = pageOutline();
    QPainterPath hands;
    // The hands meet at (12, 12), the same point handed to discWithout with 3.6. They reach 1.8 up
    // and about 1.6 towards the lower right.
    hands.moveTo(12, 10.2);
    hands.lineTo(12, 12);
    hands.lineTo(13.4, 12.8);
    return withBadge(stroked(doc, 1.3), discWithout(stroked(hands, 0.9), QPointF(12, 12), 3.6));
}

// A cog: eight teeth round a ring with a hole.
QPainterPath gear(QPointF centre, qreal radius)
{
    // Every size is a fraction of radius, so the cog scales: body 0.72 r, teeth from 0.5 r out to
    // r, hole 0.3 r. With r = 7 that gives a body of 5.04, teeth from 3.5 to 7 and a hole of 2.1.
    // Only the teeth's corner radius of 0.4 stays fixed.
    QPainterPath body;
    body.addEllipse(centre, radius * 0.72, radius * 0.72);
    for (int i = 0; i < 8; ++i) {
        // The tooth is drawn around the origin, so here the transform only needs a rotation
        // followed by a move to the centre, with no translate back.
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(i * 45.0);
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-radius * 0.2, -radius, radius * 0.4, radius * 0.5), 0.4, 0.4);
        body = body.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, radius * 0.3, radius * 0.3);
    return body.subtracted(hole);
}

QPainterPath gearshape()
{
    return gear(QPointF(8, 8), 7);
}

QPainterPath gearshape2()
{
    // The centres (6, 6) and (11.5, 11.5) are about 7.78 apart, less than 5 + 4 = 9. Teeth at
    // 45-degree steps point along that diagonal, so the two cogs' teeth overlap and the union
    // merges them.
    return gear(QPointF(6, 6), 5).united(gear(QPointF(11.5, 11.5), 4));
}

QPainterPath rectangleOnRectangle()
{
    QPainterPath back;
    // Only the part of the back card that shows is drawn: an open line from (4.5, 3.5) up, across
    // and down to (13, 9.8). It ends outside the front card, which spans x 1.5 to 11.5 and y 5.5
    // to 13.5.
    back.moveTo(4.5, 3.5);
    back.lineTo(4.5, 2.2);
    back.lineTo(14.5, 2.2);
    back.lineTo(14.5, 9.8);
    back.lineTo(13, 9.8);
    QPainterPath front;
    front.addRoundedRect(QRectF(1.5, 5.5, 10, 8), 1.5, 1.5);
    return stroked(back, 1.2).united(stroked(front, 1.3));
}

QPainterPath infoCircle()
{
    QPainterPath mark;
    mark.addEllipse(QPointF(8, 4.8), 1.1, 1.1);
    mark.addRoundedRect(QRectF(7.2, 7, 1.6, 5.2), 0.8, 0.8);
    return ring().united(mark);
}

QPainterPath envelope()
{
    QPainterPath lines;
    lines.addRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    // The flap runs from near the two top corners down to a point at (8, 9).
    lines.moveTo(2, 4.2);
    lines.lineTo(8, 9);
    lines.lineTo(14, 4.2);
    return stroked(lines, 1.2);
}

QPainterPath building2()
{
    QPainterPath lines;
    // The two blocks share the edge at x 9 and the base at 14.5. The six windows of the tall block
    // are filled 1.2 by 1.4 rather than stroked.
    lines.addRect(QRectF(2, 2, 7, 12.5));
    lines.addRect(QRectF(9, 6, 5, 8.5));
    QPainterPath windows;
    for (qreal y : { 4.5, 7.5, 10.5 })
        for (qreal x : { 3.8, 6.2 })
            windows.addRect(QRectF(x, y, 1.2, 1.4));
    return stroked(lines, 1.1).united(windows);
}

QPainterPath network()
{
    QPainterPath lines;
    lines.addEllipse(QPointF(8, 8), 6.5, 6.5);
    lines.moveTo(8, 1.5);
    lines.cubicTo(4.5, 5, 4.5, 11, 8, 14.5);
    lines.moveTo(8, 1.5);
    lines.cubicTo(11.5, 5, 11.5, 11, 8, 14.5);
    lines.moveTo(1.5, 8);
    lines.lineTo(14.5, 8);
    return stroked(lines, 1.1);
}

QPainterPath folder()
{
    QPainterPath outline;
    outline.moveTo(1.5, 4);
    outline.lineTo(6, 4);
    outline.lineTo(7.5, 5.5);
    outline.lineTo(14.5, 5.5);
    outline.lineTo(14.5, 13);
    outline.lineTo(1.5, 13);
    outline.closeSubpath();
    return stroked(outline, 1.3);
}

QPainterPath lockShield()
{
    QPainterPath shield;
    // The shackle's feet end at y 7.6, 0.1 inside the top of the lock body at 7.5, so the union
    // joins them.
    shield.moveTo(8, 1.5);
    shield.lineTo(14, 3.5);
    shield.cubicTo(14, 9.5, 11.5, 13, 8, 14.8);
    shield.cubicTo(4.5, 13, 2, 9.5, 2, 3.5);
    shield.closeSubpath();
    QPainterPath lock;
    lock.addRoundedRect(QRectF(5.8, 7.5, 4.4, 3.6), 0.6, 0.6);
    QPainterPath shackle;
    shackle.moveTo(6.7, 7.6);
    shackle.lineTo(6.7, 6.3);
    shackle.cubicTo(6.7, 4.6, 9.3, 4.6, 9.3, 6.3);
    shackle.lineTo(9.3, 7.6);
    return stroked(shield, 1.2).united(lock).united(stroked(shackle, 0.9));
}

QPainterPath connectedPoints()
{
    QPainterPath lines;
    lines.moveTo(3, 12.5);
    lines.lineTo(8, 3.5);
    lines.lineTo(13, 12.5);
    QPainterPath dots;
    // Each dot of radius 2 is centred on one of the line's three corners.
    for (QPointF point : { QPointF(3, 12.5), QPointF(8, 3.5), QPointF(13, 12.5) })
        dots.addEllipse(point, 2, 2);
    return stroked(lines, 1).united(dots);
}

// The outline of three puffs on a flat base.
QPainterPath cloudOutline()
{
    QPainterPath solid;
    // Structured bindings unpack each tuple into x, y and radius. The brace list takes its element
    // type, std::tuple<double, double, double>, from the first entry, so the later braces build
    // that same type. The puffs and base match cloudShape among the control symbols.
    for (const auto &[x, y, r] : { std::tuple { 4.8, 10.0, 3.2 }, { 8.4, 7.4, 4.2 }, { 11.6, 10.2, 2.8 } }) {
        QPainterPath disc;
        disc.addEllipse(QPointF(x, y), r, r);
        solid = solid.united(disc);
    }
    QPainterPath base;
    base.addRoundedRect(QRectF(4.8, 9, 6.8, 4.2), 1, 1);
    // simplified merges the intersecting puffs and base into one outline with no inner edges, so
    // the stroke follows only the cloud's rim.
    return stroked(solid.united(base).simplified(), 1.2);
}

// The cloud with an arrow rising inside it: a copy going up to the cloud.
QPainterPath cloudAndArrowUp()
{
    QPainterPath arrow;
    // The shaft rises from 11.8 to 6.8, and the wings sit 1.9 back from the tip and 1.9 either
    // side of it.
    arrow.moveTo(8, 11.8);
    arrow.lineTo(8, 6.8);
    arrow.moveTo(6.1, 8.7);
    arrow.lineTo(8, 6.8);
    arrow.lineTo(9.9, 8.7);
    return cloudOutline().united(stroked(arrow, 1.2));
}

QPainterPath boltHorizontal()
{
    QPainterPath bolt;
    bolt.moveTo(1.5, 9);
    bolt.lineTo(8.5, 4);
    bolt.lineTo(8, 7.3);
    bolt.lineTo(14.5, 7);
    bolt.lineTo(7.5, 12);
    bolt.lineTo(8, 8.7);
    bolt.closeSubpath();
    return bolt;
}

QPainterPath menubarRectangle()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath bar;
    bar.addRect(QRectF(1.5, 2.5, 13, 3));
    return stroked(frame, 1.2).united(bar);
}

QPainterPath lockOpen()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 7.5, 9, 7), 1.5, 1.5);
    QPainterPath shackle;
    // The shackle rises from the body's top at x 8.5. arcTo with a sweep of -180 goes clockwise on
    // screen from the left of its 6-unit box, over the top, to the right. The right leg comes down
    // only to y 6, 1.5 above the body.
    shackle.moveTo(8.5, 7.5);
    shackle.lineTo(8.5, 4.5);
    shackle.arcTo(QRectF(8.5, 1.5, 6, 6), 180, -180);
    shackle.lineTo(14.5, 6);
    return body.united(stroked(shackle, 1.3));
}

QPainterPath playFill()
{
    QPainterPath triangle;
    triangle.moveTo(4, 2);
    triangle.lineTo(14, 8);
    triangle.lineTo(4, 14);
    triangle.closeSubpath();
    return triangle;
}

// The three appearance choices: half-filled circle, sun, crescent moon.
QPainterPath circleLefthalfFilled()
{
    QPainterPath half;
    // Starting at the centre, arcTo first draws a line to the 90-degree point at the top. It then
    // sweeps 180 degrees counterclockwise round the left side to the bottom, and closeSubpath
    // returns to the centre. The half has radius 6.6 (a 13.2-unit box from 1.4).
    half.moveTo(8, 8);
    half.arcTo(QRectF(1.4, 1.4, 13.2, 13.2), 90, 180);
    half.closeSubpath();
    return ring().united(half);
}

QPainterPath sunMaxFill()
{
    QPainterPath path;
    path.addEllipse(QPointF(8, 8), 3.4, 3.4);
    QPainterPath ray;
    // The ray runs from y 0.6 to 3.6, 1 unit clear of the disc's top at 8 - 3.4 = 4.6. Each call
    // to translate, rotate and translate returns the transform, so one expression turns the ray i
    // × 45 degrees about (8, 8).
    ray.addRoundedRect(QRectF(7.2, 0.6, 1.6, 3), 0.8, 0.8);
    for (int i = 0; i < 8; ++i)
        path = path.united(QTransform().translate(8, 8).rotate(45.0 * i).translate(-8, -8).map(ray));
    return path;
}

QPainterPath moonFill()
{
    QPainterPath disc;
    disc.addEllipse(QPointF(7.5, 8.5), 6.5, 6.5);
    QPainterPath bite;
    // The bite's centre is 4 right of and 4 above the disc's. Subtracting it leaves a crescent
    // that opens towards the upper right.
    bite.addEllipse(QPointF(11.5, 4.5), 5.2, 5.2);
    return disc.subtracted(bite);
}

} // namespace

// Built once on the first call, like the other catalog tables; cloud and icloud share one
// function.
const std::vector<NamedSymbol> &symbolPaths::formSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "plus", &plus },
        { "globe", &globe },
        { "terminal", &terminal },
        { "gearshape", &gearshape },
        { "gearshape.2", &gearshape2 },
        { "rectangle.on.rectangle", &rectangleOnRectangle },
        { "info.circle", &infoCircle },
        { "envelope", &envelope },
        { "building.2", &building2 },
        { "network", &network },
        { "folder", &folder },
        { "lock.shield", &lockShield },
        { "point.3.filled.connected.trianglepath.dotted", &connectedPoints },
        { "doc.badge.clock", &docBadgeClock },
        { "cloud", &cloudOutline },
        // The account's cloud is the program's own: drawn as the plain one.
        { "icloud", &cloudOutline },
        { "icloud.and.arrow.up", &cloudAndArrowUp },
        { "bolt.horizontal", &boltHorizontal },
        { "menubar.rectangle", &menubarRectangle },
        { "lock.open", &lockOpen },
        { "play.fill", &playFill },
        { "circle.lefthalf.filled", &circleLefthalfFilled },
        { "sun.max.fill", &sunMaxFill },
        { "moon.fill", &moonFill },
    };
    return symbols;
}

} // namespace quillpane
