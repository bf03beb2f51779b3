/*
 * Makes each desktop panel as a DesktopPanelWindow and gives the manager a PanelHandle for it,
 * with the window's close, resize, align, layout, refresh and frame callbacks routed back to the
 * manager by card id. The handle forwards calls only while the window exists, and hides and
 * schedules deletion of the window when it is dropped. The host keeps weak pointers to the windows
 * it made so it can list the visible ones. It answers the manager's screen questions by converting
 * Qt screen geometry into desktop coordinates based on the primary screen.
 */
#include "ui/surfaces/QtDesktopPanelHost.h"

#include "ui/surfaces/DesktopPanelWindow.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace quillpane {

namespace {

// The manager's handle on a window. Dropping it closes the window on the next turn, since the
// drop may come from a click inside the window itself.
class PanelHandle : public DesktopPanel
{
public:
    // The QPointer becomes null if the window is deleted elsewhere, which is why every forwarding
    // method checks it first.
    explicit PanelHandle(DesktopPanelWindow *window)
        : m_window(window)
    {
    }
    ~PanelHandle() override
    {
        if (m_window) {
            // Hiding first makes the window vanish at once, even though its deletion waits for the
            // event loop.
            m_window->hide();
            m_window->deleteLater();
        }
    }

    // A window that no longer exists reports a default PanelRect.
    PanelRect frame() const override { return m_window ? m_window->frame() : PanelRect {}; }
    void setFrame(const PanelRect &frame) override
    {
        if (m_window)
            m_window->setFrame(frame);
    }
    void centre() override
    {
        if (m_window)
            m_window->centre();
    }
    void setSizeLimits(PanelSize minimum, PanelSize maximum) override
    {
        if (m_window)
            m_window->setSizeLimits(minimum, maximum);
    }
    void setContent(const CardState &state, DesktopWidgetLayout layout) override
    {
        if (m_window)
            m_window->setContent(state, layout);
    }
    void applyAppearance() override
    {
        if (m_window)
            m_window->applyAppearance();
    }
    void showWithoutActivating() override
    {
        if (m_window)
            m_window->showWithoutActivating();
    }

private:
    QPointer<DesktopPanelWindow> m_window;
};

} // namespace

QtDesktopPanelHost::QtDesktopPanelHost(ActionServices actions, ItemViewServices items,
                                       std::function<void(QWidget *)> applyTheme,
                                       std::function<bool()> compositingActive)
    : m_actions(actions)
    , m_items(items)
    , m_applyTheme(std::move(applyTheme))
    , m_compositingActive(std::move(compositingActive))
{
}

QtDesktopPanelHost::~QtDesktopPanelHost() = default;

std::unique_ptr<DesktopPanel> QtDesktopPanelHost::makePanel(const Uuid &cardId, DesktopWidgetSize size)
{
    // The manager pointer is copied into each callback now, so a later setManager call does not
    // reach this panel's callbacks.
    DesktopWidgetManager *manager = m_manager;
    DesktopPanelWindow::Hooks hooks;
    hooks.callbacks.onClose = [manager, cardId] {
        manager->closePanel(cardId);
    };
    hooks.callbacks.onResize = [manager, cardId](DesktopWidgetSize s) {
        manager->resizePanel(cardId, s);
    };
    hooks.callbacks.onAlign = [manager, cardId](PanelAlignment a) {
        manager->alignPanel(cardId, a);
    };
    hooks.callbacks.onLayout = [manager, cardId](DesktopWidgetLayout l) {
        manager->setLayout(cardId, l);
    };
    hooks.callbacks.onRefresh = [manager, cardId] {
        manager->refresh(cardId);
    };
    // The window reports only whether its size changed; true becomes a resize change and false a
    // move.
    hooks.frameChanged = [manager, cardId](bool resized) {
        manager->frameChanged(cardId,
                              resized ? DesktopWidgetManager::FrameChange::resize
                                      : DesktopWidgetManager::FrameChange::move);
    };
    hooks.applyTheme = m_applyTheme;
    hooks.compositingActive = m_compositingActive;
    auto *window = new DesktopPanelWindow(cardId, std::move(hooks), m_actions, m_items);
    // The window starts at the size's default, truncated to whole pixels, so a width of 330.5
    // becomes 330.
    const PanelSize d = defaultSize(size);
    window->resize(static_cast<int>(d.width), static_cast<int>(d.height));
    // Entries whose windows have been deleted are pruned here, so the list only grows with windows
    // that still exist.
    std::erase_if(m_windows, [](const QPointer<DesktopPanelWindow> &w) { return !w; });
    m_windows.push_back(window);
    return std::make_unique<PanelHandle>(window);
}

std::optional<PanelRect> QtDesktopPanelHost::mainAvailable() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // The primary screen is its own reference here, so the result's origin is the bottom-left of
    // its available area's screen.
    return screenAvailable(*screen, screen->geometry());
}

std::vector<PanelRect> QtDesktopPanelHost::availableAreas() const
{
    std::vector<PanelRect> areas;
    // With no primary screen there is no reference for the flip, so no areas are given. Areas on
    // other screens can have negative x or y.
    const std::optional<QRect> primary = primaryGeometry();
    if (!primary)
        return areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.push_back(screenAvailable(*screen, *primary));
    return areas;
}

std::optional<PanelRect> QtDesktopPanelHost::trayIconFrame() const
{
    // The tray geometry callback is unset until the program shell provides it, and an invalid
    // rectangle means the icon's position is unknown; either gives no frame.
    const QRect icon = m_trayIconGeometry ? m_trayIconGeometry() : QRect();
    const std::optional<QRect> primary = primaryGeometry();
    if (!icon.isValid() || !primary)
        return std::nullopt;
    return fromQtGeometry(icon, *primary);
}

std::vector<DesktopPanelWindow *> QtDesktopPanelHost::windows() const
{
    std::vector<DesktopPanelWindow *> open;
    // Hidden windows and deleted ones are both left out.
    for (const QPointer<DesktopPanelWindow> &window : m_windows)
        if (window && window->isVisible())
            open.push_back(window);
    return open;
}

} // namespace quillpane
