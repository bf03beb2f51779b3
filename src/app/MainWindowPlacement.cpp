/*
 * Places the drop-down from the icon's rectangle and the free screen area, in whole pixels.
 */
#include "app/MainWindowPlacement.h"

#include <algorithm>

namespace quillpane {

QPoint MainWindowPlacement::topLeft(const QRect &anchor, const QSize &window, const QRect &available)
{
    // Centres in doubled units so odd sizes round the same way on every side.
    int x = (anchor.left() * 2 + anchor.width() - window.width()) / 2;
    // Without a valid available area, the window opens below the anchor and is not clamped.
    const bool trayAtBottom = available.isValid() && anchor.center().y() > available.center().y();
    int y = trayAtBottom ? anchor.top() - gap - window.height() : anchor.top() + anchor.height() + gap;
    if (available.isValid()) {
        x = std::max(available.left(), std::min(x, available.left() + available.width() - window.width()));
        y = std::max(available.top(), std::min(y, available.top() + available.height() - window.height()));
    }
    return { x, y };
}

QRect MainWindowPlacement::topRightAnchor(const QRect &available)
{
    if (!available.isValid())
        return QRect(0, 0, 1, 1);
    // A window placed from this anchor lands one pixel below the area's top, then is pushed left
    // inside its right edge.
    return QRect(available.right(), available.top() - gap, 1, 1);
}

} // namespace quillpane
