#pragma once

// The "ellipsis" capsule of an item's action row: a menu of the actions that do not fit
// inline. An entry goes the same way as a button (confirmation, form, run), and the capsule
// shows that run's phases for the same display times.

#include "ui/actions/ActionCapsule.h"
#include "ui/actions/ActionRunFlow.h"

#include <QAbstractButton>

#include <vector>

class QMenu;

namespace quillpane {

class ActionOverflowButton : public QAbstractButton
{
    Q_OBJECT

public:
    ActionOverflowButton(ActionServices services, QWidget *parent = nullptr);
    ~ActionOverflowButton() override;

    void setActions(std::vector<CardAction> actions);
    const std::vector<CardAction> &actions() const { return m_actions; }
    void setCardConfig(const CardConfig &config) { m_flow->setCardConfig(config); }
    void setItem(std::optional<CardData> item) { m_flow->setItem(std::move(item)); }
    // The row's hover makes the idle capsule stronger.
    void setRowHovering(bool hovering);

    // The menu as a press opens it (one entry per action, in order).
    QMenu *createMenu(QWidget *parent = nullptr);
    // Runs the entry's action as choosing it in the menu does.
    void runEntry(std::size_t index);

    ActionRunFlow *flow() const { return m_flow; }
    const ActionExecutionState &state() const { return m_flow->state(); }
    ActionButtonLook look() const;
    QString displayText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void stateChanged();
    void showMenu();
    ActionCapsule::Metrics metrics() const;

    ActionServices m_services;
    std::vector<CardAction> m_actions;
    ActionRunFlow *m_flow;
    bool m_rowHovering = false;
};

} // namespace quillpane
