/*
 * Drives the notch panels through three flags: enabled, panels built, and content visible.
 * setEnabled or start builds the panels through the host once the screen gives a geometry, then
 * pointer reports switch between the strip and the content panel, hiding the content only after a
 * short delay. Screen changes are batched into reposition, which rebuilds the panels only when the
 * notch width changed. All window work goes through the host and all timing through the clock and
 * scheduler; the scheduler task ids are kept so that pending tasks can be cancelled.
 */
#include "ui/surfaces/NotchPanelManager.h"

#include "model/Clock.h"
#include "model/ConsoleLog.h"
#include "platform/Scheduler.h"
#include "ui/surfaces/NotchPanelHost.h"

namespace quillpane {

NotchPanelManager::NotchPanelManager(Services services)
    : m_services(std::move(services))
{
}

NotchPanelManager::~NotchPanelManager()
{
    // Tasks hold this object; none may outlive it.
    cancelHide();
    // A pending reposition would call back into this object after it is gone.
    if (m_repositionTask)
        m_services.scheduler.cancel(m_repositionTask);
}

void NotchPanelManager::start()
{
    if (!m_enabled)
        return;
    // Without panels, setUp builds them and positions the strip itself.
    if (!m_panels) {
        setUp();
        return;
    }
    // The setting set the panels up first, and the launch has hidden every window since.
    if (!m_visible)
        positionStrip();
}

void NotchPanelManager::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled) {
        setUp();
    } else {
        // Clearing this lets a later enable print the missing-notch line again.
        m_reportedNoNotch = false;
        teardown();
    }
}

void NotchPanelManager::report()
{
    // The launch asks twice (the setting, then the launch task); one line says it.
    if (m_reportedNoNotch)
        return;
    m_reportedNoNotch = true;
    // An empty log callback falls back to standard output.
    if (m_services.log)
        m_services.log(kNoNotchMessage);
    else
        printLine(kNoNotchMessage);
}

void NotchPanelManager::setUp()
{
    if (m_panels)
        return;
    // The geometry must exist before the panels, since createPanels takes its notch width.
    if (!updateGeometry()) {
        report();
        return;
    }
    m_services.host.createPanels(m_geometry.notchWidth);
    // m_panels is set before watching starts, so no pointer report from the host fails
    // pointerMoved's check.
    m_panels = true;
    m_services.host.startWatching();
    positionStrip();
}

bool NotchPanelManager::updateGeometry()
{
    // On failure m_geometry keeps its last value; reposition relies on this when it compares
    // widths.
    const std::optional<NotchScreen> screen = m_services.host.notchScreen();
    if (!screen)
        return false;
    m_geometry = notchGeometry(*screen);
    return true;
}

void NotchPanelManager::positionStrip()
{
    // The screen is read again on each call, so the strip follows the screen's current frame.
    const std::optional<NotchScreen> screen = m_services.host.notchScreen();
    if (!m_panels || !screen)
        return;
    m_stripRect = stripFrame(*screen, m_geometry.notchWidth);
    m_services.host.showStrip(m_stripRect);
}

void NotchPanelManager::sizeContent()
{
    const std::optional<NotchScreen> screen = m_services.host.notchScreen();
    if (!m_panels || !screen)
        return;
    m_contentRect = contentFrame(*screen, m_geometry.notchWidth, m_services.host.prepareContent());
}

void NotchPanelManager::pointerMoved(double x, double y)
{
    if (!m_panels)
        return;
    // The open state goes to the hit test together with both rectangles, so the test can depend on
    // whether the panel is open.
    if (isHoveringNotch(x, y, m_geometry, m_stripRect, m_contentRect, m_visible)) {
        cancelHide();
        if (!m_visible)
            showContent();
    } else if (m_visible) {
        // Each move outside restarts the 150 ms countdown; moving back inside before it fires
        // cancels it.
        scheduleHide();
    }
}

void NotchPanelManager::showContent()
{
    const auto now = m_services.clock.now();
    // The guard counts from the last show, not the last hide. For example, shown at 0 ms, hidden
    // at 200 ms, pointer back at 250 ms: 250 ≤ 300, so nothing happens; at 310 ms it opens.
    if (!m_panels || m_visible || (m_lastShow && now - *m_lastShow <= kReopenGuard))
        return;
    cancelHide();
    // The strip goes away while the content panel takes its place, and the content is sized before
    // it is shown.
    m_services.host.hideStrip();
    sizeContent();
    m_services.host.showContent(m_contentRect);
    m_visible = true;
    m_lastShow = now;
}

void NotchPanelManager::scheduleHide()
{
    cancelHide();
    m_hideTask = m_services.scheduler.schedule(kHideDelay, [this] {
        // The id is cleared first, so a later cancelHide does not cancel a task that has already
        // run.
        m_hideTask = 0;
        hideContent();
    });
}

void NotchPanelManager::cancelHide()
{
    if (m_hideTask)
        m_services.scheduler.cancel(m_hideTask);
    m_hideTask = 0;
}

void NotchPanelManager::hideContent()
{
    if (!m_panels || !m_visible)
        return;
    m_services.host.hideContent();
    // The strip comes back as the content panel goes away.
    positionStrip();
    m_visible = false;
}

void NotchPanelManager::teardown()
{
    cancelHide();
    if (m_panels) {
        m_services.host.stopWatching();
        m_services.host.hideStrip();
        m_services.host.hideContent();
        m_services.host.destroyPanels();
        m_panels = false;
    }
    // These resets run even without panels, so a queued reposition never fires after a disable.
    m_visible = false;
    if (m_repositionTask)
        m_services.scheduler.cancel(m_repositionTask);
    m_repositionTask = 0;
}

void NotchPanelManager::screensChanged()
{
    if (!m_panels)
        return;
    if (m_repositionTask)
        m_services.scheduler.cancel(m_repositionTask);
    // This batches screen events: three events 200 ms apart give one reposition 750 ms after the
    // last one. Enabled is checked again when the task fires.
    m_repositionTask = m_services.scheduler.schedule(kRepositionDelay, [this] {
        m_repositionTask = 0;
        if (m_enabled)
            reposition();
    });
}

void NotchPanelManager::applicationActivated()
{
    // positionStrip itself returns when no panels exist.
    if (m_enabled && !m_visible)
        positionStrip();
}

void NotchPanelManager::contentChanged()
{
    if (!m_panels || !m_visible)
        return;
    sizeContent();
    m_services.host.showContent(m_contentRect);
}

void NotchPanelManager::reposition()
{
    // The old width is read before updateGeometry overwrites it.
    const double oldWidth = m_geometry.notchWidth;
    if (!updateGeometry()) {
        // Parked: the panels, the poll and the observers stay for the screen's return.
        m_services.host.hideStrip();
        if (m_visible) {
            m_services.host.hideContent();
            m_visible = false;
        }
        return;
    }
    // Same width: the screen may have moved, so only the frames are recomputed.
    if (m_geometry.notchWidth == oldWidth) {
        if (m_visible) {
            sizeContent();
            m_services.host.showContent(m_contentRect);
        } else {
            positionStrip();
        }
        return;
    }
    // A new width needs new panels, because the width is given only at creation. The reshow below
    // still passes showContent's reopen guard.
    const bool wasShown = m_visible;
    m_services.host.hideStrip();
    if (wasShown) {
        m_services.host.hideContent();
        m_visible = false;
    }
    m_services.host.destroyPanels();
    m_services.host.createPanels(m_geometry.notchWidth);
    if (wasShown) {
        sizeContent();
        showContent();
    } else {
        positionStrip();
    }
}

} // namespace quillpane
