#pragma once

// The tray icon, its menu and the main window that drops down from it. Every request to show
// the main window (tray click, global shortcut, reopening, a clicked card notification) ends
// in showOrToggleMainWindow(). The icon shows the card values picked for the status bar: the
// tray host draws a square only, so the first value goes into the icon when it fits and all of
// them go into the tooltip.

#include "app/DropDownFrame.h"
#include "app/MenuBarSelection.h"
#include "app/StatusItemDisplay.h"
#include "platform/QtTimerScheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QScreen;
class QSystemTrayIcon;

namespace quillpane {

class AppNotificationCenter;
class CardManager;
class SettingsManager;
class UpdateChecker;
struct CardState;

class StatusBarManager : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kMainWindowName = "main-window";
    static constexpr int kWindowWidth = 450;
    static constexpr int kMinimumWindowHeight = 400;
    // A tray click this soon after the window hid itself because another application became
    // active is the click that took the focus away: it must not show the window again.
    static constexpr int kIgnoreClickAfterHideMs = 300;

    // Borrowed; they outlive the manager.
    struct Services
    {
        CardManager &cards;
        SettingsManager &settings;
        UpdateChecker &updater;
        AppNotificationCenter &notifications;
        // Whether a tray host is there now; unset: always (views tested without a window system).
        std::function<bool()> isTrayAvailable = {};
        // Told when the main window turns into an ordinary window (no tray host) and back.
        std::function<void(bool windowOnly)> windowOnlyChanged = {};
        // What closing the ordinary window does; unset: quit the application.
        std::function<void()> quit = {};
        // Runs the delayed repositioning after a screen change; null: Qt timers of its own.
        Scheduler *scheduler = nullptr;
    };
    // A tray host can start after the program (autostart at login): how long and how often
    // its absence is checked before the window opens on its own, then how often afterwards.
    static constexpr int kTrayGraceMs = 2000;
    static constexpr int kTrayGraceCheckMs = 200;
    static constexpr int kTrayWatchMs = 2000;

    // Creates and shows the tray icon and its menu, and follows the card states from now on.
    explicit StatusBarManager(const Services &services, QObject *parent = nullptr);
    ~StatusBarManager() override;

    // Takes the main window over: it is hidden, frameless, kept above other windows, 450 wide.
    void setupWindow(QWidget *window);

    // From the first turn of the event loop: shows the tray icon while a tray host is there;
    // without one (after a short grace) the main window is an ordinary window with a taskbar
    // entry, shown, and closing it quits. Follows the host appearing and going from then on.
    void followTrayHost();
    bool isWindowOnly() const { return m_windowOnly; }
    QWidget *window() const { return m_window.data(); }

    // Hides a shown main window and shows a hidden one; nothing before a window is adopted.
    void showOrToggleMainWindow();
    // Shows the adopted main window; a shown drop-down stays shown, the ordinary window (no
    // tray) is un-minimised and raised.
    void showMainWindow();
    // The three steps every hiding path takes; nothing happens when the window is not shown.
    void hideMainWindow();
    // Places the shown window under the tray icon again.
    void positionWindow();

    // The footer's Settings button: hides the drop-down, opens the settings shortly after. The
    // ordinary window (no tray) stays shown beside the settings.
    void hideWindowThenOpenSettings();
    void openSettings();
    // The click-outside watch is a flag here: hiding happens on the application losing focus.
    void removeClickOutsideMonitor() { m_clickOutsideMonitor = false; }

    bool isWindowVisible() const { return m_isWindowVisible; }
    // The footer's Hide button and the window accessor set it directly.
    void setWindowVisible(bool visible);

    // Renders the card values into the icon and the tooltip; runs on every card-state change.
    void updateMenuBarItems(const std::vector<CardState> &states);

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    // Where the tray shows the icon, in screen coordinates; empty while no tray shows it or where
    // the tray does not say (a StatusNotifierItem host).
    QRect trayIconGeometry() const;
    QMenu *menu() const { return m_menu; }
    QString toolTipText() const;
    bool hasTimerItems() const { return m_hasTimerItems; }
    bool isMenuBarTimerActive() const { return m_menuBarTimer.isActive(); }

    // The screen point the window is placed under when the tray host reports no geometry.
    // Without one either, the window opens under the top-right corner of the available area.
    void setFallbackAnchor(const QPoint &point) { m_fallbackAnchor = point; }

signals:
    void windowVisibleChanged(bool visible);

private slots:
    // logind's PrepareForSleep(false): the system woke up and the screens may have changed.
    void handlePrepareForSleep(bool sleeping);
    void handleScreenAdded(QScreen *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupMenu();
    void handleTrayClick();
    void toggleWindowVisibility();
    void hideForSettings();
    void scheduleReposition();
    void watchScreen(QScreen *screen);
    void handleApplicationState(Qt::ApplicationState state);
    void refreshSoon();
    void checkTrayHost();
    void setWindowOnly(bool windowOnly);
    void applyDropDownFlags();
    void watchXEmbedIcon();
    void fitXEmbedIcon();

    CardManager &m_cards;
    SettingsManager &m_settings;
    UpdateChecker &m_updater;
    AppNotificationCenter &m_notifications;
    std::function<bool()> m_isTrayAvailable;
    std::function<void(bool)> m_windowOnlyChanged;
    std::function<void()> m_quit;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_undoDelete = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QPointer<QWidget> m_window;
    DropDownFrame m_frame;
    QPointer<QWidget> m_xembedIcon;
    QTimer m_menuBarTimer;
    std::unique_ptr<QtTimerScheduler> m_ownScheduler;
    Scheduler &m_scheduler;
    Scheduler::TaskId m_reposition = 0;
    bool m_hasTimerItems = false;
    MenuBarAttention m_attention;
    bool m_isWindowVisible = false;
    bool m_clickOutsideMonitor = false;
    QElapsedTimer m_sinceClickOutsideHide;
    std::optional<QPoint> m_fallbackAnchor;
    QTimer m_trayWatch;
    QElapsedTimer m_sinceFollowStart;
    bool m_windowOnly = false;
    bool m_toldWhyWindowOnly = false;
    bool m_hostTakesMarkup = false;
    std::optional<StatusItemDisplay> m_shownDisplay; // what the icon and tooltip show now

    bool m_watchingWake = false;
    bool m_watchingScreenList = false;
};

} // namespace quillpane
