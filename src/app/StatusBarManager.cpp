#include "app/StatusBarManager.h"

#include "app/DropDownFrame.h"
#include "app/MainWindowPlacement.h"
#include "app/StatusItemDisplay.h"
#include "app/StatusItemRenderer.h"
#include "model/ConsoleLog.h"
#include "platform/RunLater.h"
#include "ui/style/SymbolCatalog.h"
#include "platform/linux/SystemSoundPlayer.h"
#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "platform/AppNotificationCenter.h"
#include "platform/UpdateChecker.h"

#include <QAction>
#include <QScopeGuard>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace quillpane {

namespace {

constexpr int kRefreshAfterToggleMs = 100;
constexpr int kSettingsDelayMs = 50;
constexpr int kRepositionDelayMs = 750;

// Qt's XEmbed tray shows its tooltip through QToolTip, which guesses markup; a
// StatusNotifierItem host gets the text as its plain title.
bool trayHostTakesMarkup()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return !(bus.isConnected() && bus.interface() &&
             bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value());
}

QIcon trayIconOf(const StatusItemDisplay &display)
{
    // Every size a host may ask for, drawn for it: scaling one large image down blurs the
    // rim, and an XEmbed host sizes the icon from what it is offered.
    QIcon icon;
    for (const int pixels : { 16, 22, 24, 32, 48, 64 })
        icon.addPixmap(QPixmap::fromImage(
            StatusItemRenderer::renderTrayIcon(display, StatusItemRenderer::trayColors(), pixels)));
    return icon;
}

} // namespace

StatusBarManager::StatusBarManager(const Services &services, QObject *parent)
    : QObject(parent)
    , m_cards(services.cards)
    , m_settings(services.settings)
    , m_updater(services.updater)
    , m_notifications(services.notifications)
    , m_isTrayAvailable(services.isTrayAvailable)
    , m_windowOnlyChanged(services.windowOnlyChanged)
    , m_quit(services.quit)
    , m_ownScheduler(services.scheduler ? nullptr : std::make_unique<QtTimerScheduler>())
    , m_scheduler(services.scheduler ? *services.scheduler : *m_ownScheduler)
{
    m_menuBarTimer.setInterval(1000);
    connect(&m_menuBarTimer, &QTimer::timeout, this, [this] { updateMenuBarItems(m_cards.cardStates()); });

    m_trayWatch.setInterval(kTrayGraceCheckMs);
    connect(&m_trayWatch, &QTimer::timeout, this, &StatusBarManager::checkTrayHost);

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(trayIconOf(StatusItemDisplay::from({})));
    m_trayIcon->setToolTip(QStringLiteral("Quillpane"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The context menu opens by itself on a right click; a middle click counts as a click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
            handleTrayClick();
    });
    setupMenu();
    // Where nothing says otherwise the host is taken to be there; followTrayHost() checks.
    if (!m_isTrayAvailable || m_isTrayAvailable()) {
        m_trayIcon->show();
        runLater(this, [this] { watchXEmbedIcon(); });
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &StatusBarManager::handleApplicationState);

    connect(&m_cards, &CardManager::cardStatesChanged, this,
            [this] { updateMenuBarItems(m_cards.cardStates()); });
    updateMenuBarItems(m_cards.cardStates());
}

StatusBarManager::~StatusBarManager()
{
    m_scheduler.cancel(m_reposition);
    delete m_trayIcon; // before the menu it refers to
    delete m_menu;
}

void StatusBarManager::setupMenu()
{
    delete m_menu;
    m_menu = new QMenu;
    // The one visible place of "Undo Delete" outside the windows, where Ctrl+Z reaches it: on
    // only while the card deleted last can still come back.
    m_undoDelete = m_menu->addAction(QStringLiteral("Undo Delete"));
    m_undoDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undoDelete->setEnabled(m_cards.deletedCard().has_value());
    connect(&m_cards, &CardManager::deletedCardChanged, m_undoDelete,
            [this] { m_undoDelete->setEnabled(m_cards.deletedCard().has_value()); });
    connect(m_undoDelete, &QAction::triggered, this, [this] { m_cards.undoDelete(); });
    m_menu->addSeparator();
    QAction *about = m_menu->addAction(QStringLiteral("About Quillpane"));
    connect(about, &QAction::triggered, this, [this] {
        hideMainWindow();
        m_notifications.post(QString::fromLatin1(openSettingsAboutNotification));
    });
    QAction *settings = m_menu->addAction(QStringLiteral("Settings..."));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &StatusBarManager::openSettings);
    m_checkForUpdates = m_menu->addAction(checkForUpdatesTitle(m_updater));
    m_checkForUpdates->setEnabled(m_updater.canCheckForUpdates());
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updater.checkForUpdates(); });
    connect(&m_updater, &UpdateChecker::canCheckForUpdatesChanged, m_checkForUpdates, &QAction::setEnabled);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    m_trayIcon->setContextMenu(m_menu);
    // The menu hears every change of the application's palette and theme: the icon is drawn
    // again then.
    m_menu->installEventFilter(this);
}

void StatusBarManager::handleTrayClick()
{
    if (m_sinceClickOutsideHide.isValid() && m_sinceClickOutsideHide.elapsed() < kIgnoreClickAfterHideMs) {
        m_sinceClickOutsideHide.invalidate();
        return;
    }
    m_fallbackAnchor = QCursor::pos();
    showOrToggleMainWindow();
}

void StatusBarManager::setupWindow(QWidget *window)
{
    if (!window)
        return;
    if (m_window && m_window != window)
        m_window->removeEventFilter(this);
    m_window = window;
    window->hide();
    setWindowVisible(false);
    applyDropDownFlags();
    // Tooltips show under the pointer whether or not the window holds the focus, as on the
    // tray icon: a drop-down shown from the tray is not always the active window.
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    window->installEventFilter(this);
    if (!window->findChild<QAction *>(QStringLiteral("hide-on-escape"), Qt::FindDirectChildrenOnly)) {
        // Esc closes the drop-down as a click elsewhere does; an ordinary window stays.
        auto *escape = new QAction(window);
        escape->setObjectName(QStringLiteral("hide-on-escape"));
        escape->setShortcut(QKeySequence(Qt::Key_Escape));
        escape->setShortcutContext(Qt::WindowShortcut);
        connect(escape, &QAction::triggered, this, [this] {
            if (!m_windowOnly)
                hideMainWindow();
        });
        window->addAction(escape);
    }
    if (m_windowOnly) {
        // Adopted after the tray was found missing: it becomes the ordinary window at once.
        m_windowOnly = false;
        setWindowOnly(true);
        return;
    }
    positionWindow();
    // Screens come and go and change size; the tray moves with them.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    if (!m_watchingScreenList) {
        // Connected once: a slot taking fewer arguments than the signal cannot be unique.
        m_watchingScreenList = true;
        connect(qApp, &QGuiApplication::screenAdded, this, &StatusBarManager::handleScreenAdded);
        connect(qApp, &QGuiApplication::screenRemoved, this, &StatusBarManager::scheduleReposition);
    }
    if (!m_watchingWake) {
        // Without a system bus (containers, tests) there is simply no wake signal.
        m_watchingWake = QDBusConnection::systemBus().connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(handlePrepareForSleep(bool)));
    }
}

void StatusBarManager::watchScreen(QScreen *screen)
{
    // Slots with fewer arguments than the signal cannot be unique connections: drop the old ones.
    disconnect(screen, nullptr, this, nullptr);
    connect(screen, &QScreen::availableGeometryChanged, this, &StatusBarManager::scheduleReposition);
    connect(screen, &QScreen::geometryChanged, this, &StatusBarManager::scheduleReposition);
}

void StatusBarManager::handleScreenAdded(QScreen *screen)
{
    watchScreen(screen);
    scheduleReposition();
}

void StatusBarManager::handlePrepareForSleep(bool sleeping)
{
    if (!sleeping)
        scheduleReposition();
}

void StatusBarManager::applyDropDownFlags()
{
    // Rounded and shadowed where a compositor can show it; the shadow takes a margin.
    const bool rounded = DropDownFrame::compositingActive();
    m_frame.apply(m_window, rounded);
    const int width = kWindowWidth + (rounded ? 2 * DropDownFrame::kShadowMargin : 0);
    m_window->setMinimumSize(width, kMinimumWindowHeight);
    m_window->setMaximumSize(width, QWIDGETSIZE_MAX);
    // A borderless tool window above the others, on every desktop, out of the task bar.
    m_window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void StatusBarManager::followTrayHost()
{
    m_sinceFollowStart.start();
    m_trayWatch.setInterval(kTrayGraceCheckMs);
    m_trayWatch.start();
    checkTrayHost();
}

void StatusBarManager::checkTrayHost()
{
    const bool available = !m_isTrayAvailable || m_isTrayAvailable();
    const bool inGrace = m_sinceFollowStart.isValid() && m_sinceFollowStart.elapsed() < kTrayGraceMs;
    if (!inGrace && m_trayWatch.interval() != kTrayWatchMs)
        m_trayWatch.setInterval(kTrayWatchMs);
    if (available) {
        if (m_windowOnly || !m_trayIcon->isVisible()) {
            m_hostTakesMarkup = trayHostTakesMarkup();
            m_trayIcon->setToolTip(StatusItemDisplay::toolTipForHost(toolTipText(), m_hostTakesMarkup));
            m_trayIcon->show();
        }
        // Qt makes its XEmbed icon window only once the host has answered.
        watchXEmbedIcon();
        setWindowOnly(false);
    } else if (!inGrace) {
        m_trayIcon->hide();
        setWindowOnly(true);
    }
}

void StatusBarManager::setWindowOnly(bool windowOnly)
{
    if (m_windowOnly == windowOnly)
        return;
    m_windowOnly = windowOnly;
    if (windowOnly && !m_toldWhyWindowOnly) {
        m_toldWhyWindowOnly = true;
        printLine("Quillpane: no system tray is available (the desktop shows no tray icons); the main "
                  "window opens as an ordinary window and closing it quits");
    }
    // Told after the window has changed, so the dock policy has the last word on its flags.
    const auto tell = qScopeGuard([this, windowOnly] {
        if (m_windowOnlyChanged)
            m_windowOnlyChanged(windowOnly);
    });
    if (!m_window)
        return;
    if (windowOnly) {
        // An ordinary window: decorated, in the task bar, shown now.
        m_frame.apply(m_window, false);
        m_window->setMinimumSize(kWindowWidth, kMinimumWindowHeight);
        m_window->setMaximumSize(kWindowWidth, QWIDGETSIZE_MAX);
        m_window->setWindowFlags(Qt::Window);
        m_window->setWindowTitle(QStringLiteral("Quillpane"));
        m_window->resize(kWindowWidth, std::max(m_window->height(), kMinimumWindowHeight));
        removeClickOutsideMonitor();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        setWindowVisible(true);
    } else {
        m_window->hide();
        setWindowVisible(false);
        applyDropDownFlags();
    }
}

void StatusBarManager::watchXEmbedIcon()
{
    // Qt's XEmbed icon is a window of its own that asks for 22 x 22 at least; a host that
    // sizes icons from that request keeps it 22 wide (or narrower) whatever its own size. It
    // is made square at the height the host gives it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget != m_xembedIcon) {
            m_xembedIcon = widget;
            widget->installEventFilter(this);
            fitXEmbedIcon();
        }
    }
}

void StatusBarManager::fitXEmbedIcon()
{
    QWidget *icon = m_xembedIcon;
    if (!icon)
        return;
    const int side = icon->height();
    if (side < 16 || side > 256 || (icon->width() == side && icon->minimumWidth() == side))
        return;
    icon->setMinimumSize(side, side);
    icon->resize(side, side);
}

bool StatusBarManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_xembedIcon && event->type() == QEvent::Resize)
        runLater(this, [this] { fitXEmbedIcon(); });
    if (watched == m_window && event->type() == QEvent::Close) {
        setWindowVisible(false);
        removeClickOutsideMonitor();
        // Without a tray the window is the program: closing it is Quit.
        if (m_windowOnly)
            runLater(this, [this] { m_quit ? m_quit() : QCoreApplication::quit(); });
    }
    if (watched == m_menu &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange ||
         event->type() == QEvent::ThemeChange || event->type() == QEvent::StyleChange))
        runLater(this, [this] {
            m_shownDisplay.reset(); // the same texts, drawn in the new colours
            updateMenuBarItems(m_cards.cardStates());
        });
    return QObject::eventFilter(watched, event);
}

void StatusBarManager::showOrToggleMainWindow()
{
    toggleWindowVisibility();
}

void StatusBarManager::showMainWindow()
{
    // The ordinary window is brought forward however it is hidden: minimised by its Hide
    // button it still counts as visible.
    if (m_window && (m_windowOnly || !m_window->isVisible()))
        toggleWindowVisibility();
}

void StatusBarManager::toggleWindowVisibility()
{
    if (!m_window)
        return;
    if (m_windowOnly) {
        // The window is all there is: bring it forward rather than hide it.
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
        setWindowVisible(true);
    } else if (m_window->isVisible()) {
        hideMainWindow();
    } else {
        // A compositor may have started or stopped since the window was last shown.
        if (DropDownFrame::compositingActive() != m_frame.isRounded())
            applyDropDownFlags();
        positionWindow();
        m_window->show();
        m_frame.settleAfterShow();
        m_window->raise();
        // Keyboard focus with it; the window system is asked through requestActivate().
        m_window->activateWindow();
        setWindowVisible(true);
        m_clickOutsideMonitor = true;
    }
    refreshSoon();
}

void StatusBarManager::hideMainWindow()
{
    if (!m_window || !m_window->isVisible())
        return;
    if (m_windowOnly) {
        // Hidden it could not be found again: it goes to the task bar instead.
        m_window->showMinimized();
        return;
    }
    m_window->hide();
    setWindowVisible(false);
    removeClickOutsideMonitor();
}

void StatusBarManager::refreshSoon()
{
    QTimer::singleShot(kRefreshAfterToggleMs, this, [this] { updateMenuBarItems(m_cards.cardStates()); });
}

void StatusBarManager::positionWindow()
{
    if (!m_window)
        return;
    if (m_windowOnly)
        return; // the window manager places an ordinary window
    QRect anchor = m_trayIcon->isVisible() ? m_trayIcon->geometry() : QRect();
    if (!anchor.isValid() && m_fallbackAnchor)
        anchor = QRect(*m_fallbackAnchor, QSize(1, 1));
    QScreen *screen = anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!anchor.isValid())
        anchor = MainWindowPlacement::topRightAnchor(available);
    m_window->move(MainWindowPlacement::topLeft(anchor, m_window->frameGeometry().size(), available));
}

void StatusBarManager::scheduleReposition()
{
    // Only the last of a burst of changes counts: each one starts the wait again.
    m_scheduler.cancel(m_reposition);
    m_reposition = m_scheduler.schedule(std::chrono::milliseconds(kRepositionDelayMs), [this] {
        m_reposition = 0;
        if (m_isWindowVisible)
            positionWindow();
    });
}

void StatusBarManager::handleApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive || !m_clickOutsideMonitor || m_windowOnly)
        return;
    if (!m_settings.hideOnClickOutside() || !m_isWindowVisible || !m_window)
        return;
    m_window->hide();
    setWindowVisible(false);
    removeClickOutsideMonitor();
    m_sinceClickOutsideHide.start();
}

void StatusBarManager::openSettings()
{
    hideForSettings();
    m_notifications.post(QString::fromLatin1(openSettingsNotification));
}

void StatusBarManager::hideWindowThenOpenSettings()
{
    hideForSettings();
    QTimer::singleShot(kSettingsDelayMs, this, &StatusBarManager::openSettings);
}

void StatusBarManager::hideForSettings()
{
    // The drop-down makes way; the ordinary window (no tray) stays where it is: minimised, with no
    // tray icon and on a desktop without a taskbar, nothing would bring it back.
    if (!m_windowOnly)
        hideMainWindow();
}

void StatusBarManager::setWindowVisible(bool visible)
{
    if (m_isWindowVisible == visible)
        return;
    m_isWindowVisible = visible;
    emit windowVisibleChanged(visible);
}

void StatusBarManager::updateMenuBarItems(const std::vector<CardState> &states)
{
    const MenuBarSelection selection = MenuBarSelection::select(states);
    if (m_attention.update(selection))
        SystemSoundPlayer::play(QStringLiteral("Funk"));
    m_hasTimerItems = selection.hasTimerItems;
    if (m_hasTimerItems && !m_menuBarTimer.isActive())
        m_menuBarTimer.start();
    else if (!m_hasTimerItems)
        m_menuBarTimer.stop();

    StatusItemDisplay display = StatusItemDisplay::from(selection.items);
    // Most pushes leave the status item as it was: those draw nothing.
    if (m_shownDisplay && *m_shownDisplay == display)
        return;
    m_trayIcon->setToolTip(StatusItemDisplay::toolTipForHost(display.toolTip, m_hostTakesMarkup));
    m_trayIcon->setIcon(trayIconOf(display));
    m_shownDisplay = std::move(display);
}

QRect StatusBarManager::trayIconGeometry() const
{
    return m_trayIcon->isVisible() ? m_trayIcon->geometry() : QRect();
}

QString StatusBarManager::toolTipText() const
{
    return m_shownDisplay ? m_shownDisplay->toolTip : QString();
}

} // namespace quillpane
