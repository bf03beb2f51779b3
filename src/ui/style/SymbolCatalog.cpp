// The catalogue's names, the status and error symbols, and the painting of any of them; the
// controls' symbols are drawn in SymbolCatalog_controls.cpp.

#include "ui/style/SymbolCatalog.h"

#include "ui/style/SymbolPaths.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <map>

namespace quillpane {

namespace {

// Each symbol is drawn on a 16 by 16 grid and scaled to the target square.
using Builder = QPainterPath (*)();
using namespace symbolPaths;

// Three bars of equal width whose tops step up from y 9 to 5 to 1, while all end at y 15, so they
// share a baseline.
QPainterPath chartBarFill()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 9, 3.5, 6), 0.8, 0.8);
    path.addRoundedRect(QRectF(6.25, 5, 3.5, 10), 0.8, 0.8);
    path.addRoundedRect(QRectF(11, 1, 3.5, 14), 0.8, 0.8);
    return path;
}

QPainterPath trayFill()
{
    // A tray: a rounded box whose upper part is cut into an inbox opening.
    QPainterPath box;
    box.addRoundedRect(QRectF(1, 3, 14, 11), 2, 2);
    QPainterPath opening;
    opening.moveTo(3, 5);
    opening.lineTo(13, 5);
    opening.lineTo(13, 9);
    opening.lineTo(10.5, 9);
    opening.cubicTo(10.5, 10.4, 9.4, 11.5, 8, 11.5);
    opening.cubicTo(6.6, 11.5, 5.5, 10.4, 5.5, 9);
    opening.lineTo(3, 9);
    opening.closeSubpath();
    // Subtracting the opening turns it into a hole, so the fill shows the box with an inbox notch
    // cut out.
    return box.subtracted(opening);
}

QPainterPath exclamationBadge()
{
    return discWithout(exclamation(12, 9.6, 14.6), QPointF(12, 12), 3.6);
}

QPainterPath docShape()
{
    QPainterPath path = pageOutline();
    // paint fills with no pen, so an outline shows only once stroking turns it into an area; here
    // the page outline becomes a band 1.3 units wide.
    return stroked(path, 1.3);
}

QPainterPath exclamationTriangle()
{
    return stroked(trianglePath()).united(exclamation(8, 5.5, 13));
}

QPainterPath exclamationTriangleFill()
{
    // The filled triangle is united with its own 1.2-wide stroke to widen its edge, and then the
    // exclamation mark is cut out of it.
    return trianglePath().united(stroked(trianglePath(), 1.2)).subtracted(exclamation(8, 5.5, 13));
}

QPainterPath wifiSlash()
{
    QPainterPath arcs;
    // Two arcs around (8, 12) with radii 6.5 and 4, each starting at 45° and sweeping 90° across
    // the top. arcMoveTo starts each arc without a line joining it to the previous point.
    for (qreal r : { 6.5, 4.0 }) {
        const QRectF box(8 - r, 12 - r, 2 * r, 2 * r);
        arcs.arcMoveTo(box, 45);
        arcs.arcTo(box, 45, 90);
    }
    QPainterPath path = stroked(arcs, 1.5);
    path.addEllipse(QPointF(8, 12), 1.3, 1.3);
    return slashed(path, QPointF(2, 2), QPointF(14, 14), 3);
}

QPainterPath linkBadgeXmark()
{
    QPainterPath links;
    links.addRoundedRect(QRectF(1, 5, 7, 4), 2, 2);
    links.addRoundedRect(QRectF(5, 3, 7, 4), 2, 2);
    QPainterPath cross;
    cross.moveTo(10.5, 10.5);
    cross.lineTo(13.5, 13.5);
    cross.moveTo(13.5, 10.5);
    cross.lineTo(10.5, 13.5);
    return withBadge(stroked(links, 1.3), stroked(cross, 1.4));
}

QPainterPath clockFace()
{
    QPainterPath path;
    path.addEllipse(QPointF(7, 7), 5.8, 5.8);
    // moveTo begins the hands as a new subpath, so they are not joined to the circle; the ring and
    // the hands are stroked together.
    path.moveTo(7, 3.8);
    path.lineTo(7, 7);
    path.lineTo(9.2, 8.4);
    return stroked(path, 1.3);
}

QPainterPath clockBadgeExclamationmark()
{
    return withBadge(clockFace(), exclamationBadge());
}

QPainterPath docBadgeExclamationmark()
{
    return withBadge(docShape(), exclamationBadge());
}

// Two rack units, each with its light.
QPainterPath serverRackUnits(qreal left, qreal width, qreal top, qreal height, qreal gap)
{
    QPainterPath rack;
    rack.addRoundedRect(QRectF(left, top, width, height), 1, 1);
    rack.addRoundedRect(QRectF(left, top + height + gap, width, height), 1, 1);
    QPainterPath path = stroked(rack, 1.3);
    // Each light sits 2.5 units in from the left at the vertical middle of its unit. With top 2.5,
    // height 5 and gap 1, the units span y 2.5–7.5 and 8.5–13.5 and the lights sit at 5 and 11.
    path.addEllipse(QPointF(left + 2.5, top + height / 2), 0.8, 0.8);
    path.addEllipse(QPointF(left + 2.5, top + height * 1.5 + gap), 0.8, 0.8);
    return path;
}

QPainterPath serverRack()
{
    return serverRackUnits(1.5, 13, 2.5, 5, 1);
}

QPainterPath serverRackBadgeExclamationmark()
{
    // Units 4 high with a gap of 2 span y 2–6 and 8–12, a more compact pair than serverRack's.
    return withBadge(serverRackUnits(1, 13, 2, 4, 2), exclamationBadge());
}

QPainterPath lockSlash()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 7, 10, 7.5), 1.5, 1.5);
    QPainterPath shackle;
    shackle.moveTo(5, 7);
    shackle.lineTo(5, 5);
    // Starting at the left end and sweeping -180° passes over the top of the 6 by 6 box, so the
    // shackle arches from (5, 5) to (11, 5).
    shackle.arcTo(QRectF(5, 2, 6, 6), 180, -180);
    shackle.lineTo(11, 7);
    return slashed(body.united(stroked(shackle, 1.5)), QPointF(2, 2), QPointF(14, 14), 3);
}

QPainterPath docTextMagnifyingglass()
{
    QPainterPath lines;
    for (qreal y : { 6.0, 8.5 }) {
        lines.moveTo(5, y);
        lines.lineTo(10, y);
    }
    QPainterPath glass;
    glass.addEllipse(QPointF(11, 11), 2.4, 2.4);
    glass.moveTo(12.8, 12.8);
    glass.lineTo(15, 15);
    return withBadge(docShape().united(stroked(lines, 1.1)), stroked(glass, 1.3));
}

QPainterPath questionmarkCircle()
{
    QPainterPath ring;
    ring.addEllipse(QPointF(8, 8), 6.8, 6.8);
    return stroked(ring, 1.4).united(questionMark(QPointF(8, 7.4), 4.6));
}

QPainterPath folderBadgeQuestionmark()
{
    QPainterPath folder;
    folder.moveTo(1, 3);
    folder.lineTo(6, 3);
    folder.lineTo(7.5, 4.5);
    folder.lineTo(14, 4.5);
    folder.lineTo(14, 13);
    folder.lineTo(1, 13);
    folder.closeSubpath();
    return withBadge(folder, discWithout(questionMark(QPointF(12, 11.6), 2.8), QPointF(12, 12), 3.6));
}

// Built once, on the first call, from the local symbols and then from each group's list in the
// order shown. emplace never replaces a key, so when two lists share a name the earlier entry is
// kept.
const std::map<std::string, Builder, std::less<>> &builders()
{
    static const std::map<std::string, Builder, std::less<>> table = [] {
        std::map<std::string, Builder, std::less<>> names {
            { "chart.bar.fill", &chartBarFill },
            { "tray.fill", &trayFill },
            { "exclamationmark.triangle", &exclamationTriangle },
            { "exclamationmark.triangle.fill", &exclamationTriangleFill },
            { "wifi.slash", &wifiSlash },
            { "link.badge.xmark", &linkBadgeXmark },
            { "clock.badge.exclamationmark", &clockBadgeExclamationmark },
            { "doc.badge.exclamationmark", &docBadgeExclamationmark },
            { "server.rack", &serverRack },
            { "server.rack.badge.exclamationmark", &serverRackBadgeExclamationmark },
            { "lock.slash", &lockSlash },
            { "doc.text.magnifyingglass", &docTextMagnifyingglass },
            { "questionmark.circle", &questionmarkCircle },
            { "folder.badge.questionmark", &folderBadgeQuestionmark },
        };
        for (const NamedSymbol &symbol : controlSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : agentSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : cloudSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : itemSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : formSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : listSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : surfaceSymbols())
            names.emplace(symbol.first, symbol.second);
        for (const NamedSymbol &symbol : figureSymbols())
            names.emplace(symbol.first, symbol.second);
        return names;
    }();
    return table;
}

// Building a symbol runs boolean path operations, too slow for every paint: each is built
// on first use and kept. Per thread, because a painted path fills caches of its own.
const QPainterPath &builtPath(const std::string &name, Builder build)
{
    // A std::map node never moves, so the returned reference stays valid as more symbols are added
    // to the same thread's cache.
    thread_local std::map<std::string, QPainterPath, std::less<>> built;
    auto it = built.find(name);
    if (it == built.end())
        it = built.emplace(name, build()).first;
    return it->second;
}

} // namespace

bool SymbolCatalog::contains(const std::string &name)
{
    return builders().count(name) != 0;
}

bool SymbolCatalog::paint(QPainter &painter, const QRectF &rect, const std::string &name, const QColor &color)
{
    const auto it = builders().find(name);
    if (it == builders().end())
        return false;
    // A non-positive side leaves nothing to draw, but the name is known, so the call still reports
    // true.
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return true;
    // save and restore keep the transform, pen, brush and render hint from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the square in rect and scales the 16-unit grid to it: a 40 by 20 rect at the origin
    // gives side 20, a shift of (10, 0) and a scale of 1.25.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 16.0, side / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The cache is keyed by the table's own key string, so each name is built at most once per
    // thread.
    painter.drawPath(builtPath(it->first, it->second));
    painter.restore();
    return true;
}

QImage SymbolCatalog::image(const std::string &name, int pixels, const QColor &color)
{
    // Unknown names and non-positive sizes give a null image rather than an empty square.
    if (!contains(name) || pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so only the symbol's fill carries colour.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, pixels, pixels), name, color);
    return image;
}

} // namespace quillpane
