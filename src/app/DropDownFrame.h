#pragma once

// The drop-down window's frame. Where a compositor runs, its content sits on a rounded
// rectangle (radius 12) with a soft shadow in a transparent margin around it. Without one, the
// window is square and painted opaque to its edges.
//
// The window always has an alpha channel: whether it has one is settled when its native
// window is made, and a compositor may start or stop while the program runs. Painting the
// square frame opaque keeps it right without a compositor, so the window never has to be
// made again.

#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace quillpane {

class DropDownFrame : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCornerRadius = 12;
    static constexpr int kShadowMargin = 12;

    // Whether the desktop composites windows: always on Wayland; on X11 while a compositing
    // manager owns the screen's _NET_WM_CM_Sn selection.
    static bool compositingActive();

    explicit DropDownFrame(QObject *parent = nullptr);

    // Rounded (with a shadow margin) or square; called while the window is hidden. The first
    // call must come before the window's native window is made.
    void apply(QWidget *window, bool rounded);
    bool isRounded() const { return m_rounded; }

    // Right after the rounded window is shown (mapped): has the compositor take its shape again.
    // A compositor that draws shadows of its own (xcompmgr -c) may decide on the shadow of a
    // window it has not yet seen mapped as if it had no alpha channel, and then keeps drawing
    // that square shadow under the transparent margin until the window's size changes. A size
    // change straight after the map makes it look again, now knowing the window's alpha.
    void settleAfterShow();

    // The soft shadow around a card: rings of falling opacity, a little lower than it.
    static void paintShadow(QPainter &painter, const QRectF &card);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCorners();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_corners; // over the content, while rounded
    bool m_rounded = false;
};

} // namespace quillpane
