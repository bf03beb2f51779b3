#pragma once

// Where the notch strip and panel go, in the desktop's coordinates (PanelRect.h). Linux screens
// have no camera housing: the notch is a virtual one, kVirtualNotchWidth wide at the top centre
// of the primary screen, and the menu bar is the screen's top inset.

#include "ui/surfaces/PanelRect.h"

#include <optional>

namespace quillpane {

inline constexpr double kVirtualNotchWidth = 180;
inline constexpr double kStripExtraWidth = 56;
inline constexpr double kStripHeight = 32;
inline constexpr double kContentMinWidth = 380;
inline constexpr double kContentDefaultHeight = 200;
inline constexpr double kContentMaxHeight = 500;

// The screen with the notch: its frame and available frame.
struct NotchScreen
{
    PanelRect frame;
    PanelRect available;
};

struct NotchGeometry
{
    double notchWidth = 0;
    PanelRect notchRect; // the housing down to 10 pt below the menu bar

    bool operator==(const NotchGeometry &) const = default;
};

NotchGeometry notchGeometry(const NotchScreen &screen, double notchWidth = kVirtualNotchWidth);
double stripWidth(double notchWidth);
double contentWidth(double notchWidth);
PanelRect stripFrame(const NotchScreen &screen, double notchWidth);
// Hangs from the top edge; `fittingHeight` none gives the default, and it never exceeds 500.
PanelRect contentFrame(const NotchScreen &screen, double notchWidth, std::optional<double> fittingHeight);

// The pointer counts as over the notch inside the notch rectangle, the strip grown 5 pt up and
// down while collapsed, or the content panel grown 15 pt on every side while open.
bool isHoveringNotch(double x, double y, const NotchGeometry &geometry, const PanelRect &strip,
                     const PanelRect &content, bool contentShown);

} // namespace quillpane
