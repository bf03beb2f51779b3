#pragma once

// An item's actions at the trailing end of its row: up to two buttons, or one and the
// "ellipsis" menu of the rest. Unless it always shows, the row is hidden (and shifted 8 points
// toward the trailing side) until the pointer is over it, and springs in.

#include "model/CardData.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "ui/actions/ActionBarModel.h"
#include "ui/actions/ActionButtonKeeper.h"
#include "ui/actions/ActionRunFlow.h"
#include "ui/actions/ScheduledAnimation.h"

#include <QWidget>

#include <vector>

class QGraphicsOpacityEffect;
class QHBoxLayout;

namespace quillpane {

class ActionButtonView;
class ActionOverflowButton;

class ItemActionButtons : public QWidget
{
    Q_OBJECT

public:
    ItemActionButtons(ActionServices services, bool alwaysShow, QWidget *parent = nullptr);
    ~ItemActionButtons() override;

    void setActions(const std::vector<CardAction> &actions, const CardData &item, const CardConfig &config);

    const std::vector<ActionButtonView *> &inlineButtons() const { return m_buttons; }
    // The menu's capsule while there are three actions or more, else nullptr.
    ActionOverflowButton *overflowButton() const { return m_overflow; }
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    RowVisibility visibility() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyVisibility();

    ActionServices m_services;
    bool m_alwaysShow;
    bool m_hovering = false;
    QWidget *m_inner;
    QHBoxLayout *m_layout;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    ActionButtonKeeper m_keeper;
    std::vector<ActionButtonView *> m_buttons;
    ActionOverflowButton *m_overflow = nullptr;
    // 0 hidden, 1 shown.
    ScheduledAnimation m_shown;
};

} // namespace quillpane
