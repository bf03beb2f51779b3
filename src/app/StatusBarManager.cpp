#include "app/StatusBarManager.h"

#include "app/MainWindowPlacement.h"
#include "app/StatusItemDisplay.h"
#include "app/StatusItemRenderer.h"
#include "ui/style/SymbolCatalog.h"
#include "platform/linux/SystemSoundPlayer.h"
#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "platform/AppNotificationCenter.h"
#include "platform/UpdateChecker.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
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

constexpr int kTrayIconPixels = 64;
constexpr int kRefreshAfterToggleMs = 100;
constexpr int kSettingsDelayMs = 50;
constexpr int kRepositionDelayMs = 750;

StatusItemRenderer::Colors trayColors()
{
    const QPalette palette = QGuiApplication::palette();
    return { palette.color(QPalette::WindowText), palette.color(QPalette::PlaceholderText) };
}

} // namespace

StatusBarManager::StatusBarManager(const Services &services, QObject *parent)
    : QObject(parent)
    , m_cards(services.cards)
    , m_settings(services.settings)
    , m_updater(services.updater)
    , m_notifications(services.notifications)
{
    m_menuBarTimer.setInterval(1000);
    connect(&m_menuBarTimer, &QTimer::timeout, this, [this] { updateMenuBarItems(m_cards.cardStates()); });
    m_repositionTimer.setSingleShot(true);
    m_repositionTimer.setInterval(kRepositionDelayMs);
    connect(&m_repositionTimer, &QTimer::timeout, this, [this] {
        if (m_isWindowVisible)
            positionWindow();
    });

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(QIcon(
        QPixmap::fromImage(SymbolCatalog::image("chart.bar.fill", kTrayIconPixels, trayColors().label))));
    m_trayIcon->setToolTip(QStringLiteral("Quillpane"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The context menu opens by itself on a right click; a middle click counts as a click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
            handleTrayClick();
    });
    setupMenu();
    m_trayIcon->show();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &StatusBarManager::handleApplicationState);

    connect(&m_cards, &CardManager::cardStatesChanged, this,
            [this] { updateMenuBarItems(m_cards.cardStates()); });
    updateMenuBarItems(m_cards.cardStates());
}

StatusBarManager::~StatusBarManager()
{
    delete m_trayIcon; // before the menu it refers to
    delete m_menu;
}

void StatusBarManager::setupMenu()
{
    delete m_menu;
    m_menu = new QMenu;
    QAction *about = m_menu->addAction(QStringLiteral("About Quillpane"));
    connect(about, &QAction::triggered, this, [this] {
        hideMainWindow();
        m_notifications.post(QString::fromLatin1(openSettingsAboutNotification));
    });
    QAction *settings = m_menu->addAction(QStringLiteral("Settings..."));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &StatusBarManager::openSettings);
    m_checkForUpdates = m_menu->addAction(QStringLiteral("Check for Updates..."));
    m_checkForUpdates->setEnabled(m_updater.canCheckForUpdates());
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updater.checkForUpdates(); });
    connect(&m_updater, &UpdateChecker::canCheckForUpdatesChanged, m_checkForUpdates, &QAction::setEnabled);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    m_trayIcon->setContextMenu(m_menu);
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
    // A borderless tool window above the others, on every desktop, out of the task bar.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setMinimumSize(kWindowWidth, kMinimumWindowHeight);
    window->setMaximumSize(kWindowWidth, QWIDGETSIZE_MAX);
    window->installEventFilter(this);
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

bool StatusBarManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        setWindowVisible(false);
        removeClickOutsideMonitor();
    }
    return QObject::eventFilter(watched, event);
}

void StatusBarManager::showOrToggleMainWindow()
{
    toggleWindowVisibility();
}

void StatusBarManager::showMainWindow()
{
    if (m_window && !m_window->isVisible())
        toggleWindowVisibility();
}

void StatusBarManager::toggleWindowVisibility()
{
    if (!m_window)
        return;
    if (m_window->isVisible()) {
        hideMainWindow();
    } else {
        positionWindow();
        m_window->show();
        m_window->raise();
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
    QRect anchor = m_trayIcon->geometry();
    if (!anchor.isValid())
        anchor = QRect(m_fallbackAnchor, QSize(1, 1));
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    m_window->move(MainWindowPlacement::topLeft(anchor, m_window->frameGeometry().size(), available));
}

void StatusBarManager::scheduleReposition()
{
    m_repositionTimer.start();
}

void StatusBarManager::handleApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive || !m_clickOutsideMonitor)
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
    hideMainWindow();
    m_notifications.post(QString::fromLatin1(openSettingsNotification));
}

void StatusBarManager::hideWindowThenOpenSettings()
{
    hideMainWindow();
    QTimer::singleShot(kSettingsDelayMs, this, &StatusBarManager::openSettings);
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

    const StatusItemDisplay display = StatusItemDisplay::from(selection.items);
    m_trayIcon->setToolTip(display.toolTip);
    m_trayIcon->setIcon(QIcon(
        QPixmap::fromImage(StatusItemRenderer::renderTrayIcon(display, trayColors(), kTrayIconPixels))));
}

QString StatusBarManager::toolTipText() const
{
    return m_trayIcon->toolTip();
}

} // namespace quillpane
