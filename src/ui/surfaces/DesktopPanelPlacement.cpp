/*
 * Pure geometry for desktop panels, in coordinates where y grows upward: a frame's y is its bottom
 * edge and maxY its top. It covers stacking new panels down the right side of the main screen,
 * moving a frame to an edge or corner, and rebuilding frames from a size or stored state while the
 * top edge stays fixed. It also pulls a lost frame back onto the main screen. No screen or window
 * is touched; callers pass the areas in and apply the frames.
 */
#include "ui/surfaces/DesktopPanelPlacement.h"

#include "ui/surfaces/PanelState.h"

#include <algorithm>

namespace quillpane {

std::optional<PanelRect> newPanelFrame(const std::optional<PanelRect> &mainAvailable, PanelSize size,
                                       const std::vector<PanelRect> &openFrames,
                                       const std::optional<PanelRect> &trayIcon)
{
    // With no main screen there is no frame, and the window centres itself.
    if (!mainAvailable)
        return std::nullopt;
    const PanelRect &v = *mainAvailable;
    double top = v.maxY();
    if (!openFrames.empty()) {
        const auto lowest =
            std::min_element(openFrames.begin(), openFrames.end(),
                             [](const PanelRect &a, const PanelRect &b) { return a.minY() < b.minY(); });
        // The lowest panel is the one with the smallest minY, whatever its x. For example, an open
        // frame with minY 700 gives top = 688.
        top = lowest->minY() - kPanelStackGap;
    }
    // Example: an available area with maxX 1440 and maxY 900, and a size of 320×200. The frame
    // gets x = 1440 − 320 − 16 = 1104 and y = 900 − 200 = 700.
    PanelRect frame { v.maxX() - size.width - kPanelSideMargin, top - size.height, size.width, size.height };
    // Below it the stack goes on as under any panel.
    if (trayIcon && frame.intersects(*trayIcon))
        frame.y = trayIcon->minY() - kPanelStackGap - size.height;
    return frame;
}

std::optional<PanelRect> alignedFrame(const std::optional<PanelRect> &mainAvailable, const PanelRect &frame,
                                      PanelAlignment alignment)
{
    if (!mainAvailable)
        return std::nullopt;
    const PanelRect &v = *mainAvailable;
    // A horizontal edge keeps the side margin from the screen edge; the vertical edges sit flush.
    // An edge alignment changes one axis, and a corner changes both.
    const double left = v.minX() + kPanelSideMargin;
    const double right = v.maxX() - frame.width - kPanelSideMargin;
    const double top = v.maxY() - frame.height;
    const double bottom = v.minY();
    PanelRect out = frame;
    switch (alignment) {
    case PanelAlignment::top:
        out.y = top;
        break;
    case PanelAlignment::bottom:
        out.y = bottom;
        break;
    case PanelAlignment::left:
        out.x = left;
        break;
    case PanelAlignment::right:
        out.x = right;
        break;
    case PanelAlignment::topLeft:
        out.x = left;
        out.y = top;
        break;
    case PanelAlignment::topRight:
        out.x = right;
        out.y = top;
        break;
    case PanelAlignment::bottomLeft:
        out.x = left;
        out.y = bottom;
        break;
    case PanelAlignment::bottomRight:
        out.x = right;
        out.y = bottom;
        break;
    }
    return out;
}

PanelRect resizedFrame(const PanelRect &frame, DesktopWidgetSize size)
{
    const PanelSize d = defaultSize(size);
    // The x and the top edge are kept. For example, y 500 with height 200 (top 700) and a new
    // height of 300 gives y = 400.
    return { frame.x, frame.maxY() - d.height, d.width, d.height };
}

PanelRect storedFrame(const PanelState &state, DesktopWidgetSize size)
{
    const PanelSize d = defaultSize(size);
    // Width and height fall back to the defaults independently, so one can be stored while the
    // other is not.
    const double width = state.width.value_or(d.width);
    const double height = state.height.value_or(d.height);
    return { state.x, state.topY - height, width, height };
}

PanelRect frameOnScreen(const PanelRect &frame, const std::vector<PanelRect> &available,
                        const std::optional<PanelRect> &mainAvailable)
{
    // A frame that meets any available area, even partly, is returned unchanged. So is any frame
    // when there is no main screen.
    if (!mainAvailable || std::any_of(available.begin(), available.end(), [&](const PanelRect &screen) {
            return frame.intersects(screen);
        }))
        return frame;
    const PanelRect &v = *mainAvailable;
    PanelRect out = frame;
    // Too wide or too tall for the screen: its left and top edges stay reachable.
    out.x = frame.width <= v.width ? std::clamp(frame.x, v.minX(), v.maxX() - frame.width) : v.minX();
    out.y = frame.height <= v.height ? std::clamp(frame.y, v.minY(), v.maxY() - frame.height)
                                     : v.maxY() - frame.height;
    return out;
}

} // namespace quillpane
