#pragma once

// The notch: a strip of value chips at the top centre of the primary screen that opens into a
// panel of the cards pinned to the notch while the pointer is over it. This class holds the
// rules (geometry, hover, the 0.15 s hide and 0.3 s reopen guard, the 0.75 s re-layout after
// screen changes); its host realises the windows and reports pointer moves and screen events.

#include "platform/NotchPanelControl.h"
#include "ui/surfaces/NotchGeometry.h"

#include <chrono>
#include <functional>
#include <string>

namespace quillpane {

class Clock;
class NotchPanelHost;
class Scheduler;

inline constexpr const char *kNoNotchMessage = "NotchPanelManager: No notch detected on this display";

class NotchPanelManager : public NotchPanelControl
{
public:
    struct Services
    {
        NotchPanelHost &host;
        const Clock &clock;
        Scheduler &scheduler;
        std::function<void(const std::string &)> log; // empty: standard output
    };

    static constexpr std::chrono::milliseconds kHideDelay { 150 };
    static constexpr std::chrono::milliseconds kReopenGuard { 300 };
    static constexpr std::chrono::milliseconds kRepositionDelay { 750 };

    explicit NotchPanelManager(Services services);
    ~NotchPanelManager() override;
    NotchPanelManager(const NotchPanelManager &) = delete;
    NotchPanelManager &operator=(const NotchPanelManager &) = delete;

    // The launch task: sets the panels up when already enabled.
    void start();
    void setEnabled(bool enabled) override;

    // From the host, in the desktop's coordinates.
    void pointerMoved(double x, double y);
    void screensChanged(); // also wake
    void applicationActivated();
    // The cards or metrics changed: an open panel takes the height of its new content at once.
    void contentChanged();

    bool isVisible() const { return m_visible; }
    bool isEnabled() const { return m_enabled; }
    bool hasPanels() const { return m_panels; }
    const NotchGeometry &geometry() const { return m_geometry; }
    const PanelRect &stripRect() const { return m_stripRect; }
    const PanelRect &contentRect() const { return m_contentRect; }

private:
    void setUp();
    void teardown();
    bool updateGeometry();
    void positionStrip();
    void sizeContent();
    void showContent();
    void scheduleHide();
    void cancelHide();
    void hideContent();
    void reposition();
    void report();

    Services m_services;
    bool m_enabled = false;
    bool m_panels = false;
    bool m_visible = false;
    bool m_reportedNoNotch = false;
    NotchGeometry m_geometry;
    PanelRect m_stripRect;
    PanelRect m_contentRect;
    std::optional<std::chrono::system_clock::time_point> m_lastShow;
    std::uint64_t m_hideTask = 0;
    std::uint64_t m_repositionTask = 0;
};

} // namespace quillpane
