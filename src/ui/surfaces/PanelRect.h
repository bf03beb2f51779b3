#pragma once

// Frames of the floating panels in the desktop's own coordinates: points, origin at the
// bottom-left corner of the primary screen, y growing upwards, so a frame's top edge is its
// maxY. The placement rules are written in these coordinates; ScreenCoordinates converts them
// to Qt's at the window.

namespace quillpane {

struct PanelSize
{
    double width = 0;
    double height = 0;

    bool operator==(const PanelSize &) const = default;
};

struct PanelRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    PanelSize size() const { return { width, height }; }
    // Shares area with `other` (touching edges do not count).
    bool intersects(const PanelRect &other) const
    {
        return x < other.maxX() && other.x < maxX() && y < other.maxY() && other.y < maxY();
    }
    // Half-open, like the platform's: the max edges are outside.
    bool contains(double px, double py) const { return px >= x && px < maxX() && py >= y && py < maxY(); }
    // Grown by dx on the left and right and dy at the bottom and top.
    PanelRect grownBy(double dx, double dy) const
    {
        return { x - dx, y - dy, width + 2 * dx, height + 2 * dy };
    }

    bool operator==(const PanelRect &) const = default;
};

} // namespace quillpane
