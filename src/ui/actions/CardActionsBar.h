#pragma once

// A card's own actions as one full-width row of buttons (card size, spacing 6), leading
// aligned, with no overflow. Buttons are kept by action id across redraws, so a running
// button keeps its phase while the card updates.

#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "ui/actions/ActionButtonKeeper.h"
#include "ui/actions/ActionRunFlow.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace quillpane {

class ActionButtonView;

class CardActionsBar : public QWidget
{
    Q_OBJECT

public:
    explicit CardActionsBar(ActionServices services, QWidget *parent = nullptr);
    ~CardActionsBar() override;

    void setActions(const std::vector<CardAction> &actions, const CardConfig &config);
    // In list order.
    const std::vector<ActionButtonView *> &buttons() const { return m_buttons; }

private:
    ActionServices m_services;
    QHBoxLayout *m_layout;
    ActionButtonKeeper m_keeper;
    std::vector<ActionButtonView *> m_buttons;
};

} // namespace quillpane
