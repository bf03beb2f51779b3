/*
 * Frames a drop-down window: apply sets translucency, content margins and this object as the
 * window's event filter, and adds the corners overlay. The filter then paints the shadow and the
 * card's ground before the window's own painting, and keeps the overlay over the whole window.
 * compositingActive tells callers whether to ask for rounded or square, and settleAfterShow nudges
 * the size once a rounded window is mapped.
 */
#include "app/DropDownFrame.h"

#include "app/DropDownCorners.h"

#include "platform/RunLater.h"
#include "ui/style/CardColors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#ifdef QUILLPANE_HAVE_X11
#include <xcb/xcb.h>
#endif

#include <string>

namespace quillpane {

bool DropDownFrame::compositingActive()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
#ifdef QUILLPANE_HAVE_X11
    if (platform == QLatin1String("xcb")) {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        int screen = 0;
        // DISPLAY ":0.1" has its dot after the colon, giving screen 1 and the atom
        // "_NET_WM_CM_S1"; "box.lan:0" has its dot before the colon and stays on screen 0.
        if (const char *display = getenv("DISPLAY")) {
            // ":0.1" names screen 1.
            const std::string name(display);
            const auto dot = name.rfind('.');
            if (dot != std::string::npos && dot > name.rfind(':'))
                screen = std::atoi(name.c_str() + dot + 1);
        }
        const std::string atomName = "_NET_WM_CM_S" + std::to_string(screen);
        // only_if_exists is 1, so an atom no client has made comes back as none, and the desktop
        // counts as not compositing.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(atomName.size()), atomName.c_str()), nullptr);
        if (!atom)
            return false;
        const xcb_atom_t selection = atom->atom;
        free(atom);
        if (selection == XCB_ATOM_NONE)
            return false;
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
        free(owner);
        return owned;
    }
#endif
    return false;
}

DropDownFrame::DropDownFrame(QObject *parent)
    : QObject(parent)
{
}

void DropDownFrame::apply(QWidget *window, bool rounded)
{
    // On a change of window, the old window loses the filter and its overlay; the QPointer then
    // reads null, so a fresh overlay is made below.
    if (m_window && m_window != window) {
        m_window->removeEventFilter(this);
        delete m_corners;
    }
    m_window = window;
    m_rounded = rounded;
    if (!window)
        return;
    window->setAttribute(Qt::WA_TranslucentBackground, true);
    window->setAttribute(Qt::WA_NoSystemBackground, true);
    const int margin = rounded ? kShadowMargin : 0;
    if (QLayout *layout = window->layout())
        layout->setContentsMargins(margin, margin, margin, margin);
    // Removing first keeps a repeated apply on the same window from installing the filter twice.
    window->removeEventFilter(this);
    window->installEventFilter(this);
    if (!m_corners)
        m_corners = new DropDownCorners(window);
    m_corners->setVisible(rounded);
    placeCorners();
    window->update();
}

void DropDownFrame::placeCorners()
{
    if (!m_window || !m_corners)
        return;
    m_corners->setGeometry(m_window->rect());
    m_corners->raise();
}

void DropDownFrame::settleAfterShow()
{
    if (!m_window || !m_rounded || !m_window->isVisible())
        return;
    const QSize size = m_window->size();
    // Height 400 with a maximum of 600 goes to 401 and back to 400; at the maximum it steps down
    // instead, unless that would fall below the minimum.
    const int step = size.height() < m_window->maximumHeight() ? 1 : -1;
    if (size.height() + step < m_window->minimumHeight())
        return;
    m_window->resize(size.width(), size.height() + step);
    m_window->resize(size);
}

void DropDownFrame::paintShadow(QPainter &painter, const QRectF &card)
{
    painter.setPen(Qt::NoPen);
    for (int i = kShadowMargin; i > 0; --i) {
        // For i = 12 the ring's alpha is 1, for i = 6 it is 8, and for i = 1 it is 24; the rings
        // overlap, so the shadow darkens toward the card, and each ring sits 2 pixels low.
        const qreal t = qreal(i) / kShadowMargin;
        painter.setBrush(QColor(0, 0, 0, int(28 * (1 - t) * (1 - t)) + 1));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kCornerRadius + i, kCornerRadius + i);
    }
}

bool DropDownFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    // The corners stay over the whole window, above any content added later.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
        // Deferred so that a child added just now is in place before the overlay is raised above
        // it; on a resize the geometry is also set at once.
        runLater(this, [this] { placeCorners(); });
        if (event->type() == QEvent::Resize && m_corners)
            m_corners->setGeometry(m_window->rect());
        return false;
    }
    if (event->type() != QEvent::Paint)
        return false;
    // This paints before the window's own paint handler; returning false lets that handler draw
    // the content on top.
    QPainter painter(m_window);
    if (!m_rounded) {
        painter.fillRect(m_window->rect(), m_window->palette().color(QPalette::Window));
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(m_window->rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    paintShadow(painter, card);
    // The card's ground under the content, in the card list's own colour; the corners' overlay
    // cuts whatever the content paints outside the curve.
    painter.setBrush(resolvedColor(systemColor(SystemColor::windowBackground), *m_window));
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
    return false;
}

} // namespace quillpane
