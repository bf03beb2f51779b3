// The symbols of the cloud views: check boxes, the up and down arrows of the sync picker and
// the account figure of the sign-in notice. Drawn on the catalog's 16-unit square.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>

namespace quillpane {

using namespace symbolPaths;

namespace {

// The rounded box both filled square symbols cut their marks from: 13 units wide, inset 1.5 from
// each edge of the square.
const QRectF kBox(1.5, 1.5, 13, 13);
constexpr qreal kBoxRadius = 3;

// Subtracts the mark from the solid box, so the mark shows through as a hole. A mark that reached
// past kBox would notch the box's edge instead.
QPainterPath boxWithout(const QPainterPath &mark)
{
    QPainterPath box;
    box.addRoundedRect(kBox, kBoxRadius, kBoxRadius);
    return box.subtracted(mark);
}

QPainterPath square()
{
    QPainterPath box;
    // The outline is inset a further 0.6 on every side, a 11.8-unit box from (2.1, 2.1), close to
    // half of its 1.3 line width.
    box.addRoundedRect(kBox.adjusted(0.6, 0.6, -0.6, -0.6), kBoxRadius, kBoxRadius);
    return stroked(box, 1.3);
}

QPainterPath checkmarkSquareFill()
{
    // The check is stroked 1.7 wide before it is cut out, heavier than the 1.3 lines of the
    // outline symbols.
    QPainterPath check;
    check.moveTo(4.6, 8.2);
    check.lineTo(7, 10.6);
    check.lineTo(11.4, 5.4);
    return boxWithout(stroked(check, 1.7));
}

QPainterPath minusSquareFill()
{
    // A filled bar rather than a stroke: 1.8 high and centred on y = 8 (7.1 + 0.9). Its corner
    // radius of 0.9 is half its height, so the ends are fully round.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(4.5, 7.1, 7, 1.8), 0.9, 0.9);
    return boxWithout(bar);
}

// One builder serves both directions because up mirrors down about y = 8. The tip and tail swap
// 4.4 and 11.6 (8 minus and plus 3.6), and the wings sit 3.2 back from the tip, at 7.6 going up
// and 8.4 going down.
QPainterPath arrowCircle(bool up)
{
    QPainterPath ring;
    ring.addEllipse(QPointF(8, 8), 6.6, 6.6);
    QPainterPath arrow;
    const qreal tip = up ? 4.4 : 11.6;
    const qreal tail = up ? 11.6 : 4.4;
    const qreal wing = up ? 7.6 : 8.4;
    arrow.moveTo(8, tail);
    arrow.lineTo(8, tip);
    arrow.moveTo(5.2, wing);
    arrow.lineTo(8, tip);
    arrow.lineTo(10.8, wing);
    return stroked(ring, 1.3).united(stroked(arrow, 1.5));
}

QPainterPath arrowUpCircle()
{
    return arrowCircle(true);
}

QPainterPath arrowDownCircle()
{
    return arrowCircle(false);
}

QPainterPath personCropCircle()
{
    // The head is a filled disc united as it is, while the shoulders are an open curve stroked 1.6
    // wide. The curve's ends at y 12.6 stay 2 units inside the bottom of the ring's centre line at
    // 14.6.
    QPainterPath head;
    head.addEllipse(QPointF(8, 6.3), 2.4, 2.4);
    QPainterPath shoulders;
    shoulders.moveTo(3.6, 12.6);
    shoulders.cubicTo(4.8, 9.8, 11.2, 9.8, 12.4, 12.6);
    QPainterPath ring;
    ring.addEllipse(QPointF(8, 8), 6.6, 6.6);
    return stroked(ring, 1.3).united(head).united(stroked(shoulders, 1.6));
}

} // namespace

namespace symbolPaths {

// Built once on the first call, like the other catalog tables. Each entry takes a function with no
// arguments, which is why arrowCircle is reached through arrowUpCircle and arrowDownCircle.
const std::vector<NamedSymbol> &cloudSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "square", &square },
        { "checkmark.square.fill", &checkmarkSquareFill },
        { "minus.square.fill", &minusSquareFill },
        { "arrow.up.circle", &arrowUpCircle },
        { "arrow.down.circle", &arrowDownCircle },
        { "person.crop.circle", &personCropCircle },
    };
    return symbols;
}

} // namespace symbolPaths

} // namespace quillpane
