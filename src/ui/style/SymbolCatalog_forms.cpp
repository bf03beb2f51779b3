// The symbols of the card editor and the settings forms: the add mark and the source tiles.

#include "ui/style/SymbolPaths.h"

#include <QPainterPath>
#include <QRectF>

namespace quillpane {

using namespace symbolPaths;

namespace {

QPainterPath plus()
{
    QPainterPath upright;
    upright.addRoundedRect(QRectF(6.75, 1.5, 2.5, 13), 1.25, 1.25);
    QPainterPath across;
    across.addRoundedRect(QRectF(1.5, 6.75, 13, 2.5), 1.25, 1.25);
    return upright.united(across);
}

QPainterPath globe()
{
    QPainterPath lines;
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
    marks.moveTo(4.2, 6);
    marks.lineTo(6.6, 8);
    marks.lineTo(4.2, 10);
    marks.moveTo(8, 10.3);
    marks.lineTo(11.5, 10.3);
    return stroked(frame, 1.3).united(stroked(marks, 1.3));
}

QPainterPath docBadgeClock()
{
    QPainterPath doc;
    doc.moveTo(3, 1.5);
    doc.lineTo(9.5, 1.5);
    doc.lineTo(13, 5);
    doc.lineTo(13, 14.5);
    doc.lineTo(3, 14.5);
    doc.closeSubpath();
    QPainterPath hands;
    hands.moveTo(12, 10.2);
    hands.lineTo(12, 12);
    hands.lineTo(13.4, 12.8);
    return withBadge(stroked(doc, 1.3), discWithout(stroked(hands, 0.9), QPointF(12, 12), 3.6));
}

} // namespace

const std::vector<NamedSymbol> &symbolPaths::formSymbols()
{
    static const std::vector<NamedSymbol> symbols {
        { "plus", &plus },
        { "globe", &globe },
        { "terminal", &terminal },
        { "doc.badge.clock", &docBadgeClock },
    };
    return symbols;
}

} // namespace quillpane
