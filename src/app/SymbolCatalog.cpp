/*
 * Looks up named vector symbols and paints them, scaled and centred, into a square of a given
 * colour. Each name maps to a function that builds its path on a 16 by 16 grid. paint draws into
 * an existing painter, and image wraps paint for a standalone picture.
 */
#include "app/SymbolCatalog.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <map>

namespace quillpane {

namespace {

// Each symbol is drawn on a 16 by 16 grid and scaled to the target square.
using Builder = QPainterPath (*)();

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
    // Subtracting leaves the opening as a transparent hole in the filled box.
    return box.subtracted(opening);
}

const std::map<std::string, Builder, std::less<>> &builders()
{
    // std::less<> allows lookup by any string-like key. The table is built once, on first use.
    static const std::map<std::string, Builder, std::less<>> table {
        { "chart.bar.fill", &chartBarFill },
        { "tray.fill", &trayFill },
    };
    return table;
}

} // namespace

bool SymbolCatalog::contains(const std::string &name)
{
    return builders().count(name) != 0;
}

bool SymbolCatalog::paint(QPainter &painter, const QRectF &rect, const std::string &name, const QColor &color)
{
    const auto it = builders().find(name);
    // An unknown name reports false and draws nothing.
    if (it == builders().end())
        return false;
    const qreal side = std::min(rect.width(), rect.height());
    // A known symbol in an empty rectangle counts as handled, with nothing to paint.
    if (side <= 0)
        return true;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol uses the rectangle's shorter side, centred. For example, a 24 by 16 rectangle
    // gets a 16-point square, offset 4 points in from its left edge.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 16.0, side / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The path is rebuilt on each call.
    painter.drawPath(it->second());
    painter.restore();
    return true;
}

QImage SymbolCatalog::image(const std::string &name, int pixels, const QColor &color)
{
    // Unknown names and non-positive sizes yield a null image.
    if (!contains(name) || pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, pixels, pixels), name, color);
    return image;
}

} // namespace quillpane
