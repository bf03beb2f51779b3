// The symbols of the figure and list item views: status circles, the empty states' marks,
// the log's level marks and the menu's chevron.

#include "ui/style/SymbolPaths.h"

#include <QTransform>

namespace quillpane {

namespace {

using namespace symbolPaths;

QPainterPath crossMark()
{
    // The arms reach 2.4 either side of the centre and are used by xmarkCircle.
    QPainterPath cross;
    cross.moveTo(5.6, 5.6);
    cross.lineTo(10.4, 10.4);
    cross.moveTo(10.4, 5.6);
    cross.lineTo(5.6, 10.4);
    return stroked(cross, 1.5);
}

QPainterPath xmarkCircle()
{
    return ring().united(crossMark());
}

QPainterPath minusCircle()
{
    QPainterPath bar;
    // A bar 6.4 by 1.5 centred on (8, 8): 4.8 + 3.2 and 7.25 + 0.75.
    bar.addRoundedRect(QRectF(4.8, 7.25, 6.4, 1.5), 0.6, 0.6);
    return ring().united(bar);
}

QPainterPath arrowRightCircle()
{
    QPainterPath arrow;
    // The wings reach 2.8 back from the tip at (11, 8) and 2.8 either side of it.
    arrow.moveTo(4.6, 8);
    arrow.lineTo(11, 8);
    arrow.moveTo(8.2, 5.2);
    arrow.lineTo(11, 8);
    arrow.lineTo(8.2, 10.8);
    return ring().united(stroked(arrow, 1.5));
}

QPainterPath pauseCircleFill()
{
    QPainterPath bars;
    // Two bars 1.9 wide with a 1.4 gap between them (7.3 to 8.7). Together they span 5.4 to 10.6,
    // centred on x = 8.
    bars.addRoundedRect(QRectF(5.4, 4.8, 1.9, 6.4), 0.6, 0.6);
    bars.addRoundedRect(QRectF(8.7, 4.8, 1.9, 6.4), 0.6, 0.6);
    return discWithout(bars);
}

QPainterPath playCircleFill()
{
    QPainterPath triangle;
    // The corners' mean x is (6.2 + 6.2 + 11.4) / 3 ≈ 7.93, so the triangle sits almost on the
    // disc's centre.
    triangle.moveTo(6.2, 4.6);
    triangle.lineTo(11.4, 8);
    triangle.lineTo(6.2, 11.4);
    triangle.closeSubpath();
    return discWithout(triangle);
}

QPainterPath exclamationmarkCircleFill()
{
    return discWithout(exclamation(8, 4, 12));
}

QPainterPath questionmarkCircleFill()
{
    return discWithout(questionMark(QPointF(8, 7.4), 4.6));
}

QPainterPath wrenchAndScrewdriverFill()
{
    // A screwdriver from the lower left to the upper right, a wrench across it.
    QPainterPath driver;
    // Both tools are built upright around the origin. Each transform turns its tool about the
    // origin and then moves it to (8, 8): +45 degrees for the screwdriver and -45 for the wrench,
    // so the two cross at right angles.
    driver.addRoundedRect(QRectF(-1.2, -7, 2.4, 7), 0.6, 0.6); // blade
    driver.addRoundedRect(QRectF(-2.2, 0, 4.4, 6.5), 1.4, 1.4); // handle
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-1.3, -4, 2.6, 10), 1, 1);
    QPainterPath head;
    head.addEllipse(QPointF(0, -5), 3.2, 3.2);
    QPainterPath jaw;
    // The jaw is a slot 2.2 wide, running from y -9, above the head's top at -8.2, down to -4.6,
    // just past the head's centre at -5. Subtracting it opens the wrench's mouth.
    jaw.addRect(QRectF(-1.1, -9, 2.2, 4.4));
    wrench = wrench.united(head).subtracted(jaw);
    QTransform a;
    a.translate(8, 8);
    a.rotate(45);
    QTransform b;
    b.translate(8, 8);
    b.rotate(-45);
    return a.map(driver).united(b.map(wrench));
}

QPainterPath checklist()
{
    QPainterPath marks;
    // Each row has a tick starting at x 1.5 and a line from 7.5 to 14.5 at the row's y. The tick
    // dips 1.3 below that y and rises 1.2 above it.
    for (double y : { 3.5, 8.0, 12.5 }) {
        marks.moveTo(1.5, y);
        marks.lineTo(2.8, y + 1.3);
        marks.lineTo(5, y - 1.2);
        marks.moveTo(7.5, y);
        marks.lineTo(14.5, y);
    }
    return stroked(marks, 1.3);
}

QPainterPath listBulletRectangle()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1, 2, 14, 12), 2, 2);
    QPainterPath path = stroked(frame, 1.3);
    QPainterPath lines;
    // Three rows 2.4 apart. Each has a filled dot of radius 0.8 at x 4.4 and a line from 6.6 to
    // 12, stroked thinner (1.1) than the frame.
    for (double y : { 5.6, 8.0, 10.4 }) {
        path.addEllipse(QPointF(4.4, y), 0.8, 0.8);
        lines.moveTo(6.6, y);
        lines.lineTo(12, y);
    }
    return path.united(stroked(lines, 1.1));
}

QPainterPath tablecells()
{
    QPainterPath grid;
    grid.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    // The cross lines go on the same path as the frame, so one stroke draws the whole grid.
    grid.moveTo(1.5, 8);
    grid.lineTo(14.5, 8);
    grid.moveTo(8, 2.5);
    grid.lineTo(8, 13.5);
    return stroked(grid, 1.3);
}

QPainterPath timerShape()
{
    QPainterPath face;
    // The face is centred one unit low, at y 9, so its top is at 3.2. That leaves room above it
    // for the bar at y 1.6.
    face.addEllipse(QPointF(8, 9), 5.8, 5.8);
    face.moveTo(8, 9);
    face.lineTo(10.4, 6.6);
    face.moveTo(6.4, 1.6);
    face.lineTo(9.6, 1.6);
    return stroked(face, 1.4);
}

QPainterPath docText()
{
    QPainterPath sheet = pageOutline();
    // The three text lines are drawn onto the page's path, so one stroke at 1.2 draws page and
    // text together.
    for (double y : { 7.0, 9.5, 12.0 }) {
        sheet.moveTo(5.5, y);
        sheet.lineTo(10.5, y);
    }
    return stroked(sheet, 1.2);
}

QPainterPath antFill()
{
    QPainterPath body;
    // The head's bottom (3.4 + 1.9 = 5.3) meets the thorax's top (7.4 - 2.1 = 5.3), and the
    // thorax's bottom at 9.5 overlaps the abdomen's top at 8.8.
    body.addEllipse(QPointF(8, 3.4), 1.9, 1.9); // head
    body.addEllipse(QPointF(8, 7.4), 1.7, 2.1); // thorax
    body.addEllipse(QPointF(8, 12), 2.6, 3.2); // abdomen
    QPainterPath legs;
    // Each y gives two crossing legs, 10 units wide and 2.4 tall, through the body. The last two
    // strokes are the feelers above the head.
    for (double y : { 6.4, 7.6, 8.8 }) {
        legs.moveTo(3, y - 1.2);
        legs.lineTo(13, y + 1.2);
        legs.moveTo(13, y - 1.2);
        legs.lineTo(3, y + 1.2);
    }
    legs.moveTo(6.8, 1.8);
    legs.lineTo(5.4, 0.4);
    legs.moveTo(9.2, 1.8);
    legs.lineTo(10.6, 0.4);
    return body.united(stroked(legs, 0.9));
}

QPainterPath chevronRight()
{
    QPainterPath path;
    path.moveTo(5.5, 2.5);
    path.lineTo(11, 8);
    path.lineTo(5.5, 13.5);
    return stroked(path, 2);
}

} // namespace

// Built once on the first call, like the other catalog tables.
const std::vector<NamedSymbol> &symbolPaths::figureSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "xmark.circle", &xmarkCircle },
        { "minus.circle", &minusCircle },
        { "arrow.right.circle", &arrowRightCircle },
        { "pause.circle.fill", &pauseCircleFill },
        { "play.circle.fill", &playCircleFill },
        { "exclamationmark.circle.fill", &exclamationmarkCircleFill },
        { "questionmark.circle.fill", &questionmarkCircleFill },
        { "wrench.and.screwdriver.fill", &wrenchAndScrewdriverFill },
        { "checklist", &checklist },
        { "list.bullet.rectangle", &listBulletRectangle },
        { "tablecells", &tablecells },
        { "timer", &timerShape },
        { "doc.text", &docText },
        { "ant.fill", &antFill },
        { "chevron.right", &chevronRight },
    };
    return symbols;
}

} // namespace quillpane
