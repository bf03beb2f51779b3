// The symbols of the item views: code, copy, pictures, links, lists, the map and its pins,
// QR codes.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>

namespace quillpane {

using namespace symbolPaths;

namespace {

QPainterPath chevronLeftForwardslashChevronRight()
{
    QPainterPath path;
    path.moveTo(5, 4);
    path.lineTo(1.5, 8);
    path.lineTo(5, 12);
    path.moveTo(11, 4);
    path.lineTo(14.5, 8);
    path.lineTo(11, 12);
    path.moveTo(9.5, 2.5);
    path.lineTo(6.5, 13.5);
    return stroked(path, 1.6);
}

QPainterPath docOnDoc()
{
    QPainterPath back;
    // The back sheet sits 3 to the right of the front one and 3 higher, with the same size and
    // corner radius.
    back.addRoundedRect(QRectF(5, 1.5, 9, 10.5), 1.8, 1.8);
    QPainterPath front;
    front.addRoundedRect(QRectF(2, 4.5, 9, 10.5), 1.8, 1.8);
    // The front sheet hides the back one's corner.
    QPainterPath hidden;
    // This is the front sheet's rectangle grown by 0.8 on every side (x 2 to 11 becomes 1.2 to
    // 11.8). That clears half of the 1.4 stroke (0.7) plus a thin gap.
    hidden.addRoundedRect(QRectF(1.2, 3.7, 10.6, 12.1), 2.4, 2.4);
    // The back is cut before the front is added. If the order were reversed, the front sheet's own
    // outline would be cut away too.
    return stroked(back, 1.4).subtracted(hidden).united(stroked(front, 1.4));
}

QPainterPath photo()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    // The frame is stroked, while the hills and the sun are filled. Their shapes stay apart: the
    // hills reach down to 12.2 and the frame's inner edge lies at 12.8, and the sun spans y 4.3 to
    // 6.9, above the hilltop at 7.5.
    QPainterPath path = stroked(frame, 1.4);
    QPainterPath hills;
    hills.moveTo(3, 12.2);
    hills.lineTo(6.5, 7.5);
    hills.lineTo(9, 10.2);
    hills.lineTo(10.5, 8.7);
    hills.lineTo(13, 12.2);
    hills.closeSubpath();
    path.addPath(hills);
    path.addEllipse(QPointF(10.8, 5.6), 1.3, 1.3);
    return path;
}

QPainterPath arrowUpRightSquare()
{
    QPainterPath box;
    box.addRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    QPainterPath arrow;
    // The shaft runs from the lower left to the corner at (10.5, 5.5). The two arms meet at that
    // same corner, so one round join shapes the arrow's tip.
    arrow.moveTo(5.5, 10.5);
    arrow.lineTo(10.5, 5.5);
    arrow.moveTo(6.5, 5.5);
    arrow.lineTo(10.5, 5.5);
    arrow.lineTo(10.5, 9.5);
    return stroked(box, 1.4).united(stroked(arrow, 1.5));
}

QPainterPath listBullet()
{
    QPainterPath path;
    // There are three rows, 4.5 apart.
    for (double y : { 3.5, 8.0, 12.5 }) {
        path.addEllipse(QPointF(2.5, y), 1.3, 1.3);
        // Each bar is 1.5 high and centred on its row, from y minus 0.75 to y plus 0.75. Its 0.75
        // corner radius is half its height, so both ends are fully round.
        path.addRoundedRect(QRectF(5.5, y - 0.75, 9.5, 1.5), 0.75, 0.75);
    }
    return path;
}

QPainterPath mapOutline()
{
    // A folded map of three panels.
    QPainterPath outline;
    // The top edge zigzags between y 3.5 and 2, and the bottom edge mirrors it between 12.5 and
    // 14. Each fold point shares its x with the fold line drawn next.
    outline.moveTo(1.5, 3.5);
    outline.lineTo(5.5, 2);
    outline.lineTo(10.5, 3.5);
    outline.lineTo(14.5, 2);
    outline.lineTo(14.5, 12.5);
    outline.lineTo(10.5, 14);
    outline.lineTo(5.5, 12.5);
    outline.lineTo(1.5, 14);
    outline.closeSubpath();
    // The two folds join matching corners at x 5.5 and x 10.5, which splits the outline into three
    // panels.
    outline.moveTo(5.5, 2);
    outline.lineTo(5.5, 12.5);
    outline.moveTo(10.5, 3.5);
    outline.lineTo(10.5, 14);
    return stroked(outline, 1.3);
}

QPainterPath mappin()
{
    QPainterPath head;
    head.addEllipse(QPointF(8, 5), 3.5, 3.5);
    QPainterPath needle;
    // The needle starts at y 7.5, inside the head (which spans 1.5 to 8.5). The union is therefore
    // one connected filled shape.
    needle.addRoundedRect(QRectF(7.3, 7.5, 1.4, 7.5), 0.7, 0.7);
    return head.united(needle);
}

// A 6 by 6 finder square. The inner cut-out is inset by 1.3, which leaves a ring 1.3 wide. The
// centre dot, inset by 2.2, leaves a gap of 0.9 between dot and ring (4.7 minus 3.8).
QPainterPath finder(double x, double y)
{
    QPainterPath ring;
    ring.addRect(QRectF(x, y, 6, 6));
    QPainterPath inner;
    inner.addRect(QRectF(x + 1.3, y + 1.3, 3.4, 3.4));
    QPainterPath path = ring.subtracted(inner);
    path.addRect(QRectF(x + 2.2, y + 2.2, 1.6, 1.6));
    return path;
}

QPainterPath qrcode()
{
    QPainterPath path;
    // The finders sit in three corners at 1 to 7 and 9 to 15 on each axis. The lower right
    // quadrant is left for the loose cells.
    path.addPath(finder(1, 1));
    path.addPath(finder(9, 1));
    path.addPath(finder(1, 9));
    // Each cell is 1.5 square. The last one, at 13.5, ends exactly at the grid edge, 15.
    for (const QPointF &cell : { QPointF(9, 9), QPointF(12, 9), QPointF(10.5, 10.5), QPointF(9, 12),
                                 QPointF(12, 12), QPointF(13.5, 13.5) })
        path.addRect(QRectF(cell, QSizeF(1.5, 1.5)));
    return path;
}

} // namespace

namespace symbolPaths {

const std::vector<NamedSymbol> &itemSymbols()
{
    // The table is built once, on the first call, and the same vector is returned by reference
    // after that. Each entry holds a function pointer, so no path is drawn until a caller invokes
    // it.
    static const std::vector<NamedSymbol> symbols {
        { "chevron.left.forwardslash.chevron.right", &chevronLeftForwardslashChevronRight },
        { "doc.on.doc", &docOnDoc },
        { "photo", &photo },
        { "arrow.up.right.square", &arrowUpRightSquare },
        { "list.bullet", &listBullet },
        { "map", &mapOutline },
        { "mappin", &mappin },
        { "qrcode", &qrcode },
    };
    return symbols;
}

} // namespace symbolPaths

} // namespace quillpane
