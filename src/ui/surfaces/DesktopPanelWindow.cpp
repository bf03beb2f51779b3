/*
 * A Qt window that implements DesktopPanel. It is a frameless, always-on-top tool window that
 * takes no focus and holds one DesktopCardView. Frames convert between PanelRect and Qt geometry
 * against the primary screen's geometry. With a compositor it paints a translucent rounded ground;
 * without one, an opaque ground cut by a rounded mask. Presses that no child takes move the
 * window, or resize it from the edge band: the window system does this when it accepts, otherwise
 * the window follows the mouse itself. Each move or resize reports through hooks.frameChanged,
 * with true for a resize.
 */
#include "ui/surfaces/DesktopPanelWindow.h"

#include "ui/style/CardColors.h"
#include "ui/surfaces/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#ifdef QUILLPANE_HAVE_X11
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace quillpane {

namespace {

// The width in pixels of the resize band inside each edge.
constexpr int kEdgeGrip = 6;
constexpr qreal kCornerRadius = 16;
constexpr double kFillOpacity = 0.92;

// On every workspace: EWMH's "all desktops", set before the window is mapped.
void makeSticky([[maybe_unused]] QWidget *window)
{
#ifdef QUILLPANE_HAVE_X11
    // On other platforms, or without an X connection, the window stays on its own workspace.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const char name[] = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    // If the atom lookup fails, nothing is set.
    if (!atom)
        return;
    const std::uint32_t all = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        atom->atom, XCB_ATOM_CARDINAL, 32, 1, &all);
    // xcb allocates the reply with malloc, so it is released with free.
    std::free(atom);
    // The flush sends the property change now rather than with the next batch.
    xcb_flush(connection);
#endif
}

QRect primaryOr(const QRect &fallback)
{
    // This is the primary screen's geometry; the fallback is used only when there is no primary
    // screen.
    return primaryGeometry().value_or(fallback);
}

QPainterPath outline(const QRectF &bounds)
{
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    return shape;
}

} // namespace

QRegion panelMask(const QSize &size)
{
    // The rounded outline is flattened to an integer polygon; it is used as the window mask when
    // there is no compositor.
    return QRegion(outline(QRectF(QPointF(0, 0), QSizeF(size))).toFillPolygon().toPolygon());
}

DesktopPanelWindow::DesktopPanelWindow(const Uuid &cardId, Hooks hooks, ActionServices actions,
                                       ItemViewServices items)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_cardId(cardId)
    , m_hooks(std::move(hooks))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the window does not delete it; its lifetime stays with whoever holds it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("desktopPanel"));
    setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new DesktopCardView(m_hooks.callbacks, actions, items, this);
    layout->addWidget(m_view);
    // The window is not yet visible here, so applyAppearance applies the theme but no shape.
    applyAppearance();
}

DesktopPanelWindow::~DesktopPanelWindow() = default;

PanelRect DesktopPanelWindow::frame() const
{
    return fromQtGeometry(geometry(), primaryOr(geometry()));
}

void DesktopPanelWindow::setFrame(const PanelRect &frame)
{
    // With no primary screen, an empty QRect is the reference for the conversion.
    setGeometry(toQtGeometry(frame, primaryOr(QRect())));
}

void DesktopPanelWindow::centre()
{
    // Without a primary screen, the window keeps its geometry.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        setGeometry(centred);
    }
}

void DesktopPanelWindow::setSizeLimits(PanelSize minimum, PanelSize maximum)
{
    // The casts truncate fractional limits to whole pixels.
    setMinimumSize(static_cast<int>(minimum.width), static_cast<int>(minimum.height));
    setMaximumSize(static_cast<int>(maximum.width), static_cast<int>(maximum.height));
}

void DesktopPanelWindow::setContent(const CardState &state, DesktopWidgetLayout layout)
{
    // The card's name names the window for the window list and for tools such as xdotool.
    setWindowTitle(QString::fromStdString(state.config.name));
    m_view->setCardState(state, layout);
}

void DesktopPanelWindow::applyAppearance()
{
    if (m_hooks.applyTheme)
        m_hooks.applyTheme(this);
    m_view->refreshAppearance();
    // A compositor may have started or stopped since the panel was shown.
    if (isVisible())
        applyShape();
    update();
}

void DesktopPanelWindow::showWithoutActivating()
{
    if (!isVisible()) {
        // winId creates the native window, so makeSticky has an X window to set the property on
        // before show maps it.
        winId();
        makeSticky(this);
        applyShape();
    }
    show();
    raise();
}

void DesktopPanelWindow::applyShape()
{
    // If there is no compositingActive hook, the window counts as composited and gets no mask.
    m_shaped = m_hooks.compositingActive && !m_hooks.compositingActive();
    if (m_shaped)
        setMask(panelMask(size()));
    else
        clearMask();
    update();
}

void DesktopPanelWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is inset by a quarter pixel so the 0.5-wide border stroke falls inside the
    // window.
    const QPainterPath shape = outline(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    // Shaped, the mask cuts the corners: the ground is opaque to the mask's edge, since a
    // translucent pixel would show darkened rather than what lies under it.
    if (m_shaped)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        painter.fillPath(shape, withAlpha(palette().color(QPalette::Window), kFillOpacity));
    painter.setPen(QPen(resolvedColor(cardColors::cardBorder(), *this), 0.5));
    painter.drawPath(shape);
}

Qt::Edges DesktopPanelWindow::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    // Example: in a 300-wide window, x below 6 is the left edge and x of 294 or more is the right
    // edge; a corner sets two flags.
    if (pos.x() < kEdgeGrip)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kEdgeGrip)
        edges |= Qt::RightEdge;
    if (pos.y() < kEdgeGrip)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kEdgeGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

void DesktopPanelWindow::mousePressEvent(QMouseEvent *event)
{
    // Only presses no child took reach here: the background and the labels, never a button.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    QWindow *window = windowHandle();
    // startSystemResize and startSystemMove return whether the window system took the drag. If one
    // did, m_drag stays none and mouse moves only set cursors.
    const bool taken = window && (edges ? window->startSystemResize(edges) : window->startSystemMove());
    m_drag = taken ? Drag::none : (edges ? Drag::resize : Drag::move);
    m_dragEdges = edges;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
    event->accept();
}

void DesktopPanelWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::none) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        // Diagonal cursors are checked before single edges, so corners get a diagonal cursor.
        if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) ||
            (edges & Qt::RightEdge && edges & Qt::BottomEdge))
            setCursor(Qt::SizeFDiagCursor);
        else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) ||
                 (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
            setCursor(Qt::SizeBDiagCursor);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (edges & (Qt::TopEdge | Qt::BottomEdge))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_drag == Drag::move) {
        move(m_pressGeometry.topLeft() + delta);
        return;
    }
    QRect g = m_pressGeometry;
    if (m_dragEdges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + delta.x(), g.right() - minimumWidth() + 1));
    if (m_dragEdges & Qt::RightEdge)
        g.setRight(g.right() + delta.x());
    if (m_dragEdges & Qt::TopEdge)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() - minimumHeight() + 1));
    if (m_dragEdges & Qt::BottomEdge)
        g.setBottom(g.bottom() + delta.y());
    // setSize keeps the top-left corner, so the size limits trim the right and bottom edges.
    g.setSize(g.size().expandedTo(minimumSize()).boundedTo(maximumSize()));
    setGeometry(g);
}

void DesktopPanelWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Ending any drag sends later moves back to setting cursors.
    m_drag = Drag::none;
    QWidget::mouseReleaseEvent(event);
}

void DesktopPanelWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_hooks.frameChanged)
        m_hooks.frameChanged(false);
}

void DesktopPanelWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // When shaped, the mask is rebuilt at the new size, before frameChanged reports the resize.
    if (m_shaped)
        setMask(panelMask(size()));
    if (m_hooks.frameChanged)
        m_hooks.frameChanged(true);
}

} // namespace quillpane
