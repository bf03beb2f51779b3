#pragma once

// Where the main window goes when it drops down from the tray icon. Pure, so it can be
// checked without a window system.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quillpane {

struct MainWindowPlacement
{
    static constexpr int gap = 8; // between the icon and the window

    // The window's top-left corner: horizontally centred on the anchor, 8 pixels below it, or
    // 8 pixels above it when the anchor sits in the lower half of the available area (a tray at
    // the bottom of the screen); then moved inside `available` (the left and top edges win when
    // the window is larger). The anchor is the icon's rectangle, or a 1x1 rectangle at the
    // cursor when the tray host gives no geometry.
    static QPoint topLeft(const QRect &anchor, const QSize &window, const QRect &available);
    // The anchor when neither the tray host nor a click tells where the icon is: the top-right
    // corner of the available area, where most panels keep their tray.
    static QRect topRightAnchor(const QRect &available);
};

} // namespace quillpane
