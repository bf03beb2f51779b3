#pragma once

#include "model/CardState.h"
#include "model/Uuid.h"
#include "ui/surfaces/DesktopWidgetLayout.h"
#include "ui/surfaces/DesktopWidgetSize.h"
#include "ui/surfaces/PanelRect.h"

#include <memory>
#include <optional>
#include <vector>

namespace quillpane {

// One floating desktop panel as the desktop widget manager sees it: frames in the desktop's
// coordinates (PanelRect.h). The Qt window implements it; tests fake it.
class DesktopPanel
{
public:
    virtual ~DesktopPanel() = default;
    virtual PanelRect frame() const = 0;
    virtual void setFrame(const PanelRect &frame) = 0;
    // Where no main screen is known.
    virtual void centre() = 0;
    virtual void setSizeLimits(PanelSize minimum, PanelSize maximum) = 0;
    // Feeds the card and layout to the panel's content, which keeps what it can.
    virtual void setContent(const CardState &state, DesktopWidgetLayout layout) = 0;
    // The appearance setting's scheme, applied again.
    virtual void applyAppearance() = 0;
    // Shown on top without taking focus or activating the program.
    virtual void showWithoutActivating() = 0;
};

// What the manager needs of the system: panels and the screens.
class DesktopPanelHost
{
public:
    virtual ~DesktopPanelHost() = default;
    virtual std::unique_ptr<DesktopPanel> makePanel(const Uuid &cardId, DesktopWidgetSize size) = 0;
    // The primary screen's available area; none without a primary screen.
    virtual std::optional<PanelRect> mainAvailable() const = 0;
    // Every screen's available area.
    virtual std::vector<PanelRect> availableAreas() const = 0;
    // Where the program's tray icon is on screen; none without one or where the tray does not say.
    virtual std::optional<PanelRect> trayIconFrame() const { return std::nullopt; }
};

} // namespace quillpane
