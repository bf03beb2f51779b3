#pragma once

// One floating desktop panel: a frameless tool window on top of others that takes no focus and
// shows without activating the program, on every workspace where the window manager allows.
// Dragging its background moves it and its edges resize it, through the window manager where it
// obliges and by following the pointer where it refuses; its buttons never start a move.

#include "model/Uuid.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/items/ItemViewServices.h"
#include "ui/surfaces/DesktopCardView.h"
#include "ui/surfaces/DesktopPanelHost.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace quillpane {

// The pixels of a panel of `size` inside its rounded outline. Without a compositor a window's
// transparent pixels are not see-through: the panels take this shape instead, so what lies
// under their corners stays in view.
QRegion panelMask(const QSize &size);

class DesktopPanelWindow : public QWidget
{
    Q_OBJECT

public:
    struct Hooks
    {
        DesktopCardView::Callbacks callbacks;
        std::function<void(bool resized)> frameChanged; // moved or resized by anyone
        std::function<void(QWidget *)> applyTheme;
        // Whether a compositor shows the window's transparent pixels as such; unset: it does.
        std::function<bool()> compositingActive;
    };

    DesktopPanelWindow(const Uuid &cardId, Hooks hooks, ActionServices actions, ItemViewServices items);
    ~DesktopPanelWindow() override;

    const Uuid &cardId() const { return m_cardId; }
    DesktopCardView *cardView() const { return m_view; }

    // What DesktopPanel asks, in the desktop's coordinates.
    PanelRect frame() const;
    void setFrame(const PanelRect &frame);
    void centre();
    void setSizeLimits(PanelSize minimum, PanelSize maximum);
    void setContent(const CardState &state, DesktopWidgetLayout layout);
    void applyAppearance();
    void showWithoutActivating();
    // Whether the panel has its rounded shape as a window mask (no compositor).
    bool isShaped() const { return m_shaped; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &pos) const;
    // Asks whether a compositor runs and takes the rounded shape when none does.
    void applyShape();

    Uuid m_cardId;
    Hooks m_hooks;
    DesktopCardView *m_view;
    bool m_shaped = false;
    // Following the pointer where the window manager took no move or resize.
    enum class Drag { none, move, resize };
    Drag m_drag = Drag::none;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

} // namespace quillpane
