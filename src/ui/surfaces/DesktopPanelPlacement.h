#pragma once

// Where desktop panels go, in the desktop's coordinates (PanelRect.h). The manager feeds these
// the main screen's available area and the frames it knows; the windows apply the results.

#include "ui/surfaces/DesktopWidgetSize.h"
#include "ui/surfaces/PanelAlignment.h"
#include "ui/surfaces/PanelRect.h"

#include <optional>
#include <vector>

namespace quillpane {

struct PanelState;

inline constexpr double kPanelSideMargin = 16;
inline constexpr double kPanelStackGap = 12;

// A new panel of `size` on the right side of the main screen's available area: the first at its
// top, each next one 12 pt below the lowest open panel, wherever that stands. A tray host that
// keeps no band of its own leaves its icons inside the available area: a panel that would cover
// the tray icon (`trayIcon`, where the platform tells it) goes 12 pt below the icon instead.
// Nothing keeps the stack on screen; frameOnScreen does that when the frame is applied. None
// without a main screen: the window centres itself.
std::optional<PanelRect> newPanelFrame(const std::optional<PanelRect> &mainAvailable, PanelSize size,
                                       const std::vector<PanelRect> &openFrames,
                                       const std::optional<PanelRect> &trayIcon = std::nullopt);

// The frame moved to an edge or corner of the main screen's available area, its size kept;
// none without a main screen.
std::optional<PanelRect> alignedFrame(const std::optional<PanelRect> &mainAvailable, const PanelRect &frame,
                                      PanelAlignment alignment);

// The size's default dimensions, top-left corner kept.
PanelRect resizedFrame(const PanelRect &frame, DesktopWidgetSize size);

// A stored panel's frame for `size`: its stored width and height, else the size's defaults,
// hanging from the stored top edge.
PanelRect storedFrame(const PanelState &state, DesktopWidgetSize size);

// A frame that meets no screen's available area is moved into the main screen's (kept inside
// it where it fits, its top-left corner where it does not); a partly visible one stays.
PanelRect frameOnScreen(const PanelRect &frame, const std::vector<PanelRect> &available,
                        const std::optional<PanelRect> &mainAvailable);

} // namespace quillpane
