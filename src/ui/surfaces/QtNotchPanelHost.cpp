/*
 * Owns the notch's two top-level windows, the strip holding NotchCollapsedView and the content
 * window holding NotchPanelView, and drives them for NotchPanelManager. contentChanged refreshes
 * the strip's chips at once but only marks the panel stale, so the panel is rebuilt while visible
 * or when prepareContent asks for its fitting height before showing. place converts a desktop
 * frame to Qt geometry, reshapes the window and shows it, and an event filter reshapes both
 * windows after every resize. startWatching begins the pointer poll and the screen, activation and
 * wake connections, all reported to the manager, and stopWatching ends them.
 */
#include "ui/surfaces/QtNotchPanelHost.h"

#include "ui/surfaces/NotchPanelManager.h"
#include "ui/surfaces/NotchPanelView.h"
#include "ui/surfaces/NotchCollapsedView.h"
#include "ui/surfaces/ScreenCoordinates.h"
#include "ui/surfaces/WakeWatcher.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A translucent background lets the rounded notch shape show where a compositor draws
// transparency, and zero margins let the single view fill the window.
QWidget *makeWindow(bool takesInput)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
        Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
    if (!takesInput)
        flags |= Qt::WindowTransparentForInput;
    auto *window = new QWidget(nullptr, flags);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->setPalette(notchPalette());
    return window;
}

bool nativeWayland()
{
    // Platform names beginning with "wayland" count as native Wayland; a program running through
    // XWayland reports "xcb" instead.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

QtNotchPanelHost::QtNotchPanelHost(Services services)
    : m_services(std::move(services))
{
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
}

QtNotchPanelHost::~QtNotchPanelHost()
{
    stopWatching();
    destroyPanels();
}

std::optional<NotchScreen> QtNotchPanelHost::notchScreen() const
{
    if (nativeWayland())
        return std::nullopt;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect primary = screen->geometry();
    return NotchScreen { screenFrame(*screen, primary), screenAvailable(*screen, primary) };
}

void QtNotchPanelHost::createPanels(double notchWidth)
{
    // Any earlier windows are removed first, so calling this twice still leaves one strip and one
    // content window.
    destroyPanels();
    m_content = makeWindow(true);
    m_content->setObjectName(QStringLiteral("notchPanel"));
    m_content->setWindowTitle(QStringLiteral("Quillpane notch panel"));
    m_panelView = new NotchPanelView(contentWidth(notchWidth), m_services.items, m_content);
    m_content->layout()->addWidget(m_panelView);
    m_strip = makeWindow(false);
    m_strip->setObjectName(QStringLiteral("notchStrip"));
    m_strip->setWindowTitle(QStringLiteral("Quillpane notch"));
    m_collapsedView = new NotchCollapsedView(notchWidth, m_strip);
    m_strip->layout()->addWidget(m_collapsedView);
    // The content panel's height follows its cards: its shape follows every resize.
    m_content->installEventFilter(this);
    m_strip->installEventFilter(this);
    // The strip gets its chips right away; the hidden content panel is only marked stale.
    contentChanged();
}

void QtNotchPanelHost::destroyPanels()
{
    // Deleting each window also deletes the view it parents, so the raw view pointers are cleared
    // by hand. The window pointers are QPointers and clear themselves.
    delete m_strip;
    delete m_content;
    m_collapsedView = nullptr;
    m_panelView = nullptr;
}

void QtNotchPanelHost::contentChanged()
{
    if (!m_panelView || !m_collapsedView)
        return;
    m_collapsedView->setChips(notchChips(m_services.cardStates(), m_services.agentMetrics(), m_services.now()));
    // The closed panel catches up when it next opens; the open one now, at its new height.
    m_panelStale = true;
    if (!m_content || !m_content->isVisible())
        return;
    // The manager may refresh the panel itself while reacting, through prepareContent, which
    // clears m_panelStale; the check below then skips a second update.
    if (m_manager)
        m_manager->contentChanged();
    if (m_panelStale)
        updatePanel();
}

void QtNotchPanelHost::updatePanel()
{
    // The flag is cleared before the rebuild, so prepareContent and contentChanged skip this work
    // until the next change.
    m_panelStale = false;
    m_panelView->setCards(m_services.cardStates(), m_services.agentMetrics(), m_services.now());
    // The window's limits follow its content now, not on the next turn: a panel about to be
    // made smaller would otherwise keep its old height.
    if (m_content && m_content->layout())
        m_content->layout()->activate();
}

void QtNotchPanelHost::place(QWidget *window, const PanelRect &frame)
{
    const std::optional<QRect> primary = primaryGeometry();
    if (!window || !primary)
        return;
    window->setGeometry(toQtGeometry(frame, *primary));
    // A compositor may have started or stopped since the last showing.
    applyShape(window);
    window->show();
    window->raise();
}

void QtNotchPanelHost::applyShape(QWidget *window)
{
    // With no compositingActive callback set, a compositor is assumed and the windows keep their
    // translucency without a mask.
    const bool composited = !m_services.compositingActive || m_services.compositingActive();
    if (composited) {
        window->clearMask();
        return;
    }
    // The strip and the content panel have different bottom radii, so the mask is chosen by which
    // window this is.
    const qreal radius = window == m_strip ? NotchCollapsedView::kBottomRadius : NotchPanelView::kBottomRadius;
    window->setMask(notchMask(window->size(), radius));
}

bool QtNotchPanelHost::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the two notch windows reshape; the event is still passed on to the base
    // filter.
    if (event->type() == QEvent::Resize && (watched == m_strip || watched == m_content))
        applyShape(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void QtNotchPanelHost::showStrip(const PanelRect &frame)
{
    place(m_strip, frame);
}

void QtNotchPanelHost::hideStrip()
{
    if (m_strip)
        m_strip->hide();
}

std::optional<double> QtNotchPanelHost::prepareContent()
{
    // Before the panels exist there is no height to give. A stale panel is refreshed first, so the
    // height fits the current cards.
    if (!m_panelView)
        return std::nullopt;
    if (m_panelStale)
        updatePanel();
    return m_panelView->fittingHeight();
}

void QtNotchPanelHost::showContent(const PanelRect &frame)
{
    place(m_content, frame);
}

void QtNotchPanelHost::hideContent()
{
    if (m_content)
        m_content->hide();
}

void QtNotchPanelHost::watchScreen(QScreen *screen)
{
    const auto changed = [this] {
        if (m_manager)
            m_manager->screensChanged();
    };
    m_watches.push_back(connect(screen, &QScreen::geometryChanged, this, changed));
    m_watches.push_back(connect(screen, &QScreen::availableGeometryChanged, this, changed));
}

void QtNotchPanelHost::startWatching()
{
    // A far-off sentinel position ensures the first poll reports the pointer even if it has not
    // moved.
    m_lastPointer = QPoint(-1000000, -1000000);
    m_poll.start();
    const auto changed = [this] {
        if (m_manager)
            m_manager->screensChanged();
    };
    // A new screen gets its own geometry watches before the manager hears of it.
    m_watches.push_back(connect(qApp, &QGuiApplication::screenAdded, this, [this, changed](QScreen *screen) {
        watchScreen(screen);
        changed();
    }));
    m_watches.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, changed));
    m_watches.push_back(connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed));
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    m_watches.push_back(
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive && m_manager)
                m_manager->applicationActivated();
        }));
    // Waking from sleep is reported to the manager as a screen change.
    m_wake = std::make_unique<WakeWatcher>(changed);
}

void QtNotchPanelHost::stopWatching()
{
    m_poll.stop();
    // This also drops the per-screen watches made by watchScreen. Resetting the wake watcher ends
    // its system-bus subscription.
    for (const QMetaObject::Connection &watch : m_watches)
        disconnect(watch);
    m_watches.clear();
    m_wake.reset();
}

void QtNotchPanelHost::poll()
{
    const QPoint pointer = QCursor::pos();
    // The poll runs every 50 ms but calls the manager only when the pointer has moved.
    if (pointer == m_lastPointer || !m_manager)
        return;
    m_lastPointer = pointer;
    const std::optional<QRect> primary = primaryGeometry();
    if (!primary)
        return;
    const PanelRect at = fromQtPoint(pointer, *primary);
    // The manager gets the pointer's x and the lower edge of its pixel, in desktop coordinates.
    m_manager->pointerMoved(at.x, at.y);
}

} // namespace quillpane
