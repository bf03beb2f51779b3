/*
 * Places the notch rectangle, the strip and the content panel on a screen and decides whether the
 * pointer is over them. Every frame is centred on the screen frame and hangs from its top edge,
 * maxY, so y runs upward. The hover test combines the notch rectangle with whichever of the strip
 * or panel is showing.
 */
#include "ui/surfaces/NotchGeometry.h"

#include <algorithm>

namespace quillpane {

namespace {

constexpr double kBelowMenuBar = 10;
constexpr double kStripSlack = 5;
constexpr double kContentSlack = 15;

} // namespace

NotchGeometry notchGeometry(const NotchScreen &screen, double notchWidth)
{
    const PanelRect &f = screen.frame;
    // The two areas beside the housing, measured from the screen's own left edge.
    const double leftAreaMaxX = (f.width - notchWidth) / 2;
    const double rightAreaMinX = leftAreaMaxX + notchWidth;
    const double left = leftAreaMaxX + f.minX();
    const double right = rightAreaMinX + f.minX();
    // The top inset: a frame maxY of 900 with an available maxY of 876 gives 24, so the notch
    // rectangle runs from 866 up to 900.
    const double menuBar = f.maxY() - screen.available.maxY();
    NotchGeometry geometry;
    geometry.notchWidth = right - left;
    geometry.notchRect = { left, f.maxY() - menuBar - kBelowMenuBar, geometry.notchWidth,
                           menuBar + kBelowMenuBar };
    return geometry;
}

double stripWidth(double notchWidth)
{
    return notchWidth + kStripExtraWidth;
}

double contentWidth(double notchWidth)
{
    // The panel is never narrower than 380: a 180 notch gives 236 for the strip but 380 here.
    return std::max(notchWidth + kStripExtraWidth, kContentMinWidth);
}

PanelRect stripFrame(const NotchScreen &screen, double notchWidth)
{
    const double width = stripWidth(notchWidth);
    const PanelRect &f = screen.frame;
    return { f.midX() - width / 2, f.maxY() - kStripHeight, width, kStripHeight };
}

PanelRect contentFrame(const NotchScreen &screen, double notchWidth, std::optional<double> fittingHeight)
{
    const double width = contentWidth(notchWidth);
    // Only an upper limit is applied; a small fitting height is kept as given.
    const double height = std::min(fittingHeight.value_or(kContentDefaultHeight), kContentMaxHeight);
    const PanelRect &f = screen.frame;
    return { f.midX() - width / 2, f.maxY() - height, width, height };
}

bool isHoveringNotch(double x, double y, const NotchGeometry &geometry, const PanelRect &strip,
                     const PanelRect &content, bool contentShown)
{
    if (geometry.notchRect.contains(x, y))
        return true;
    // While collapsed only the strip counts, with slack above and below; while open only the panel
    // does.
    if (!contentShown)
        return strip.grownBy(0, kStripSlack).contains(x, y);
    return content.grownBy(kContentSlack, kContentSlack).contains(x, y);
}

} // namespace quillpane
