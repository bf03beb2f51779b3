/*
 * Places an item's actions at the trailing end of its row. itemBarLayout splits the actions into
 * inline buttons and an overflow capsule; setActions() reuses buttons through the keeper, creates
 * or drops the capsule, and rebuilds the layout only when its contents changed. Every child lives
 * in an inner widget that applyVisibility() slides and fades by a ScheduledAnimation value running
 * from 0 (hidden) to 1 (shown). Pointer enter and leave set the animation's target, unless the row
 * always shows.
 */
#include "ui/actions/ItemActionButtons.h"

#include "ui/actions/ActionButtonView.h"
#include "ui/actions/ActionOverflowButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace quillpane {

namespace {
// The spring's response.
constexpr std::chrono::milliseconds kSpringResponse { 300 };
} // namespace

ItemActionButtons::ItemActionButtons(ActionServices services, bool alwaysShow, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_alwaysShow(alwaysShow)
    , m_inner(new QWidget(this))
    , m_layout(new QHBoxLayout(m_inner))
    , m_shown(services.scheduler, [this](double) { applyVisibility(); }, alwaysShow ? 1 : 0)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kItemBarSpacing);
    // The leading stretch pushes the buttons to the trailing end.
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Sets the inner widget's starting geometry and visibility before any animation step.
    applyVisibility();
}

ItemActionButtons::~ItemActionButtons() = default;

void ItemActionButtons::setActions(const std::vector<CardAction> &actions, const CardData &item,
                                   const CardConfig &config)
{
    const ItemBarLayout plan = itemBarLayout(actions.size());
    std::vector<CardAction> inlineActions;
    // The plan holds indices into actions; the inline ones come first and the overflow ones go to
    // the capsule.
    for (std::size_t i : plan.inlineActions)
        inlineActions.push_back(actions[i]);
    std::vector<ActionButtonView *> dropped;
    std::vector<ActionButtonView *> buttons = m_keeper.update(
        inlineActions,
        [this](const CardAction &action) {
            return new ActionButtonView(action, m_services, kItemActionSize, m_inner);
        },
        dropped);
    for (ActionButtonView *button : dropped) {
        button->hide();
        button->deleteLater();
    }
    for (ActionButtonView *button : buttons) {
        button->setCardConfig(config);
        button->setItem(item);
    }

    // Comparing pointer lists detects added, removed or reordered buttons.
    bool relayout = buttons != m_buttons;
    if (plan.overflowActions.empty()) {
        if (m_overflow) {
            m_overflow->hide();
            // The capsule is deleted later, as dropped buttons are, and the row is laid out again
            // without it.
            m_overflow->deleteLater();
            m_overflow = nullptr;
            relayout = true;
        }
    } else {
        if (!m_overflow) {
            m_overflow = new ActionOverflowButton(m_services, m_inner);
            // A new capsule takes the row's current hover so its idle look matches.
            m_overflow->setRowHovering(m_hovering);
            relayout = true;
        }
        std::vector<CardAction> rest;
        for (std::size_t i : plan.overflowActions)
            rest.push_back(actions[i]);
        // The capsule's actions, config and item are updated on every call, even when the layout
        // stays.
        m_overflow->setActions(std::move(rest));
        m_overflow->setCardConfig(config);
        m_overflow->setItem(item);
    }
    if (relayout) {
        while (QLayoutItem *entry = m_layout->takeAt(0))
            delete entry;
        // The stretch goes first so the buttons and capsule sit at the trailing end, with the
        // capsule last.
        m_layout->addStretch(1);
        for (ActionButtonView *button : buttons) {
            m_layout->addWidget(button, 0, Qt::AlignVCenter);
            button->show();
        }
        if (m_overflow) {
            m_layout->addWidget(m_overflow, 0, Qt::AlignVCenter);
            m_overflow->show();
        }
        m_buttons = std::move(buttons);
        // The parent learns of the new size hint, which follows the inner layout.
        updateGeometry();
    }
}

QSize ItemActionButtons::sizeHint() const
{
    // The inner widget is placed by setGeometry, not by a layout of this widget, so the size comes
    // from the inner layout.
    return m_layout->sizeHint();
}

RowVisibility ItemActionButtons::visibility() const
{
    // The animated value is turned into an opacity and horizontal offset.
    return itemRowVisibility(m_shown.value());
}

void ItemActionButtons::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    if (m_overflow)
        m_overflow->setRowHovering(hovering);
    // The target depends on always-show as well as hover.
    const RowVisibility target = itemRowVisibility(m_alwaysShow, hovering);
    // animateTo ignores a target it is already heading to, so repeated hover events do not restart
    // the spring.
    m_shown.animateTo(target.opacity, ScheduledAnimation::Curve::spring, kSpringResponse);
}

void ItemActionButtons::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void ItemActionButtons::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ItemActionButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The inner widget follows the new size, keeping its current offset.
    applyVisibility();
}

void ItemActionButtons::applyVisibility()
{
    const RowVisibility now = visibility();
    // The inner widget covers this widget's area, moved sideways by the current offset.
    m_inner->setGeometry(rect().translated(qRound(now.offset), 0));
    // A hidden row paints nothing (its area still takes the pointer); the effect is used only
    // while the row fades, as it costs a redraw into a buffer.
    m_inner->setVisible(now.opacity > 0);
    // The opacity effect exists only for a fractional opacity; at 0 or 1 it is removed.
    if (now.opacity > 0 && now.opacity < 1) {
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(m_inner);
            m_inner->setGraphicsEffect(m_opacity);
        }
        m_opacity->setOpacity(now.opacity);
    } else if (m_opacity) {
        // Setting a null effect makes Qt delete the current one, so the pointer is cleared rather
        // than deleted again.
        m_inner->setGraphicsEffect(nullptr);
        m_opacity = nullptr;
    }
}

} // namespace quillpane
