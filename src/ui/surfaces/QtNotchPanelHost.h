#pragma once

// The notch's windows and watches on the real screens: the strip and the content panel as
// frameless windows on top that the window manager leaves alone (X11) and that never take focus
// (the strip takes no input at all), one 50-ms poll of the pointer while the panels exist, and
// the screen, activation and wake observers. No primary screen, or native Wayland (where a
// program can neither place its windows nor see the pointer): no notch.

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "agents/AgentMetrics.h"
#include "model/CardState.h"
#include "ui/items/ItemViewServices.h"
#include "ui/surfaces/NotchPanelHost.h"
#endif

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QScreen;

namespace quillpane {

class NotchPanelManager;
class NotchPanelView;
class NotchCollapsedView;
class WakeWatcher;

class QtNotchPanelHost : public QObject, public NotchPanelHost
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<const std::vector<CardState> &()> cardStates;
        std::function<const std::map<std::string, AgentMetrics> &()> agentMetrics;
        std::function<AgentTime()> now;
        ItemViewServices items = {};
        // Whether a compositor shows windows' transparent pixels as such; unset: it does.
        // Without one the windows take the notch's shape instead of being translucent.
        std::function<bool()> compositingActive = {};
    };

    static constexpr int kPollMilliseconds = 50;

    explicit QtNotchPanelHost(Services services);
    ~QtNotchPanelHost() override;

    void setManager(NotchPanelManager *manager) { m_manager = manager; }
    // Cards or agent metrics changed: the strip and the panel redraw, the open panel at its new height.
    void contentChanged();

    std::optional<NotchScreen> notchScreen() const override;
    void createPanels(double notchWidth) override;
    void destroyPanels() override;
    void showStrip(const PanelRect &frame) override;
    void hideStrip() override;
    std::optional<double> prepareContent() override;
    void showContent(const PanelRect &frame) override;
    void hideContent() override;
    void startWatching() override;
    void stopWatching() override;

    QWidget *stripWindow() const { return m_strip; }
    QWidget *contentWindow() const { return m_content; }
    NotchPanelView *panelView() const { return m_panelView; }
    NotchCollapsedView *collapsedView() const { return m_collapsedView; }
    bool isPolling() const { return m_poll.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyShape(QWidget *window);
    void poll();
    void updatePanel();
    void watchScreen(QScreen *screen);
    void place(QWidget *window, const PanelRect &frame);

    Services m_services;
    NotchPanelManager *m_manager = nullptr;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_content;
    NotchCollapsedView *m_collapsedView = nullptr;
    NotchPanelView *m_panelView = nullptr;
    QTimer m_poll;
    QPoint m_lastPointer { -1000000, -1000000 };
    bool m_panelStale = true;
    std::vector<QMetaObject::Connection> m_watches;
    std::unique_ptr<WakeWatcher> m_wake;
};

} // namespace quillpane
