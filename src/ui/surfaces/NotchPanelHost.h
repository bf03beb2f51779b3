#pragma once

#include "ui/surfaces/NotchGeometry.h"

#include <optional>

namespace quillpane {

// What the notch panel manager needs of windows and the system: the notched screen, the two
// panels and the pointer and screen watches. The Qt version builds real windows; tests count.
class NotchPanelHost
{
public:
    virtual ~NotchPanelHost() = default;

    // The primary screen, where a notch can be placed; none without one (or where windows
    // cannot be placed, as on native Wayland).
    virtual std::optional<NotchScreen> notchScreen() const = 0;

    // Builds the strip and the content panel for this notch width, hidden.
    virtual void createPanels(double notchWidth) = 0;
    virtual void destroyPanels() = 0;
    virtual void showStrip(const PanelRect &frame) = 0;
    virtual void hideStrip() = 0;
    // Brings the content panel up to date and gives its natural height at its width; none
    // without content.
    virtual std::optional<double> prepareContent() = 0;
    virtual void showContent(const PanelRect &frame) = 0;
    virtual void hideContent() = 0;

    // The pointer poll and the screen, activation and wake observers.
    virtual void startWatching() = 0;
    virtual void stopWatching() = 0;
};

} // namespace quillpane
