/*
 * Converts between Qt's y-down coordinates and the desktop's y-up ones by flipping about the
 * primary screen's bottom edge and measuring x from its left edge. The screen helpers apply this
 * conversion to a QScreen's geometry and available area.
 */
#include "ui/surfaces/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace quillpane {

QRect toQtGeometry(const PanelRect &frame, const QRect &primary)
{
    const double bottom = primary.y() + primary.height();
    const int x = static_cast<int>(std::lround(primary.x() + frame.x));
    // With primary (0, 0, 1920, 1080), a frame at y 980 and 100 tall has maxY 1080, so its Qt top
    // is 0. Each value is rounded to the nearest pixel.
    const int y = static_cast<int>(std::lround(bottom - frame.maxY()));
    return QRect(x, y, static_cast<int>(std::lround(frame.width)),
                 static_cast<int>(std::lround(frame.height)));
}

PanelRect fromQtGeometry(const QRect &geometry, const QRect &primary)
{
    const double bottom = primary.y() + primary.height();
    // This is the inverse: on that screen, a Qt rectangle at y 0 and 100 tall gives a desktop y of
    // 1080 − 100 = 980.
    return { static_cast<double>(geometry.x() - primary.x()), bottom - (geometry.y() + geometry.height()),
             static_cast<double>(geometry.width()), static_cast<double>(geometry.height()) };
}

PanelRect fromQtPoint(const QPoint &point, const QRect &primary)
{
    // A pixel row is one point tall: its lower edge is its y.
    return fromQtGeometry(QRect(point, QSize(1, 1)), primary);
}

std::optional<QRect> primaryGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->geometry();
}

PanelRect screenFrame(const QScreen &screen, const QRect &primary)
{
    return fromQtGeometry(screen.geometry(), primary);
}

PanelRect screenAvailable(const QScreen &screen, const QRect &primary)
{
    return fromQtGeometry(screen.availableGeometry(), primary);
}

} // namespace quillpane
