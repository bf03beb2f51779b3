#pragma once

// The desktop panels as Qt windows on the real screens, for the desktop widget manager.

#include "ui/actions/ActionRunFlow.h"
#include "ui/items/ItemViewServices.h"
#include "ui/surfaces/DesktopPanelHost.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

namespace quillpane {

class DesktopPanelWindow;
class DesktopWidgetManager;

class QtDesktopPanelHost : public QObject, public DesktopPanelHost
{
    Q_OBJECT
public:
    // `compositingActive` says whether a compositor shows windows' transparent pixels as such;
    // unset: it does. Without one the panels take their rounded shape instead.
    QtDesktopPanelHost(ActionServices actions, ItemViewServices items,
                       std::function<void(QWidget *)> applyTheme,
                       std::function<bool()> compositingActive = {});
    ~QtDesktopPanelHost() override;

    // The manager the panels report to; set once, before any panel is made.
    void setManager(DesktopWidgetManager *manager) { m_manager = manager; }

    std::unique_ptr<DesktopPanel> makePanel(const Uuid &cardId, DesktopWidgetSize size) override;
    std::optional<PanelRect> mainAvailable() const override;
    std::vector<PanelRect> availableAreas() const override;
    std::optional<PanelRect> trayIconFrame() const override;

    // The tray icon's geometry in Qt's coordinates, empty when it is not known (the tray icon
    // belongs to the program shell, made after the panels' host).
    void setTrayIconGeometry(std::function<QRect()> geometry) { m_trayIconGeometry = std::move(geometry); }

    // The panels on screen.
    std::vector<DesktopPanelWindow *> windows() const;

private:
    ActionServices m_actions;
    ItemViewServices m_items;
    std::function<void(QWidget *)> m_applyTheme;
    std::function<bool()> m_compositingActive;
    std::function<QRect()> m_trayIconGeometry;
    DesktopWidgetManager *m_manager = nullptr;
    std::vector<QPointer<DesktopPanelWindow>> m_windows;
};

} // namespace quillpane
