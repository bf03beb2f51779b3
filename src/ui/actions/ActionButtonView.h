#pragma once

// The capsule button of one card action: the action's icon and label while idle, a spinner
// while it runs, then the outcome in green or red for its display time. A press goes the
// action's way (confirmation, form, run) through its run flow.

#include "ui/actions/ActionBarModel.h"
#include "ui/actions/ActionCapsule.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/actions/ScheduledAnimation.h"

#include <QAbstractButton>

namespace quillpane {

class ActionButtonView : public QAbstractButton
{
    Q_OBJECT

public:
    ActionButtonView(const CardAction &action, ActionServices services, ActionButtonSize size,
                     QWidget *parent = nullptr);
    ~ActionButtonView() override;

    // A redraw of the card: the same action (by id) with what it now says, the card, the item.
    void setAction(const CardAction &action);
    void setCardConfig(const CardConfig &config) { m_flow->setCardConfig(config); }
    void setItem(std::optional<CardData> item) { m_flow->setItem(std::move(item)); }

    const CardAction &action() const { return m_flow->action(); }
    const ActionExecutionState &state() const { return m_flow->state(); }
    ActionButtonLook look() const;
    QString displayText() const;
    ActionRunFlow *flow() const { return m_flow; }
    bool isHovering() const { return m_hovering; }
    // The capsule's fill opacity as the hover animation has it now.
    double backgroundOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void stateChanged();
    void setHovering(bool hovering);
    void tickSpinner();
    void updateTooltip();

    ActionServices m_services;
    ActionCapsule::Metrics m_metrics;
    ActionRunFlow *m_flow;
    bool m_hovering = false;
    // 0 away from the button, 1 under the pointer; the fill blends between the two looks.
    ScheduledAnimation m_hover;
    double m_spinnerTurn = 0;
    Scheduler::TaskId m_spinnerTask = 0;
};

} // namespace quillpane
