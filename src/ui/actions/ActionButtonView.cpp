/*
 * A Qt button that paints one card action as a capsule and drives its run through an ActionRunFlow
 * it creates as a child. Clicks start the flow. Each state change of the flow recomputes the look,
 * the enabled state, the tooltip and the size, and while loading it starts a spinner tick on the
 * scheduler. Hover changes animate a value from 0 to 1 that blends the resting and hovered fill
 * opacities.
 */
#include "ui/actions/ActionButtonView.h"

#include "ui/actions/ActionText.h"

#include <QPainter>

#include <cmath>

namespace quillpane {

namespace {
constexpr std::chrono::milliseconds kHoverDuration { 150 };
constexpr std::chrono::milliseconds kSpinnerStep { 50 };
} // namespace

ActionButtonView::ActionButtonView(const CardAction &action, ActionServices services, ActionButtonSize size,
                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_services(services)
    , m_metrics { size.fontSize, size.paddingH, 4 }
    , m_flow(new ActionRunFlow(services, this))
    , m_hover(services.scheduler, [this](double) { update(); })
{
    m_flow->setAction(action);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks go straight to the flow; the button itself reacts only to the flow's stateChanged
    // signal.
    connect(this, &QAbstractButton::clicked, m_flow, &ActionRunFlow::start);
    connect(m_flow, &ActionRunFlow::stateChanged, this, &ActionButtonView::stateChanged);
    // Called once by hand so the first look, enabled state and tooltip match the action before any
    // signal arrives.
    stateChanged();
}

ActionButtonView::~ActionButtonView()
{
    // The pending tick captures this, so it is cancelled before the view goes away.
    if (m_spinnerTask && m_services.scheduler)
        m_services.scheduler->cancel(m_spinnerTask);
}

void ActionButtonView::setAction(const CardAction &action)
{
    // An equal action skips both setAction on the flow and the relayout, so a redraw that reuses
    // this button changes nothing.
    if (action == m_flow->action())
        return;
    m_flow->setAction(action);
    stateChanged();
}

ActionButtonLook ActionButtonView::look() const
{
    ActionButtonLook look = actionButtonLook(action(), state(), m_hovering);
    // Without a runner nothing can run, so the button is disabled whatever the phase.
    if (!m_services.runner)
        look.enabled = false;
    return look;
}

QString ActionButtonView::displayText() const
{
    const ActionButtonLook current = look();
    return current.text ? actionText::plain(*current.text) : QString();
}

double ActionButtonView::backgroundOpacity() const
{
    // Blends the resting and hovered fills. For example, an idle primary action at hover value 0.5
    // gives 0.15 + (0.25 − 0.15) × 0.5 = 0.2.
    const double away = actionButtonLook(action(), state(), false).backgroundOpacity;
    const double over = actionButtonLook(action(), state(), true).backgroundOpacity;
    return away + (over - away) * m_hover.value();
}

QSize ActionButtonView::sizeHint() const
{
    return ActionCapsule::sizeHint(look(), displayText(), m_metrics);
}

void ActionButtonView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The last argument drops to 0.7 while the button is held down.
    ActionCapsule::paint(painter, *this, rect(), look(), displayText(), m_metrics, backgroundOpacity(), m_spinnerTurn,
                         isDown() ? 0.7 : 1.0);
}

void ActionButtonView::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ActionButtonView::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void ActionButtonView::setHovering(bool hovering)
{
    // Repeated enter or leave events start no new animation.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_hover.animateTo(hovering ? 1 : 0, ScheduledAnimation::Curve::easeInOut, kHoverDuration);
    update();
}

void ActionButtonView::stateChanged()
{
    const ActionButtonLook current = look();
    setEnabled(current.enabled);
    updateTooltip();
    // A non-zero m_spinnerTask marks the single pending tick, so a second state change while
    // loading does not start another chain.
    if (current.spinner && !m_spinnerTask && m_services.scheduler)
        m_spinnerTask = m_services.scheduler->schedule(kSpinnerStep, [this] { tickSpinner(); });
    updateGeometry();
    update();
}

void ActionButtonView::tickSpinner()
{
    // The task is cleared first so that stateChanged can schedule again later; once the look has
    // no spinner, the chain of ticks ends here.
    m_spinnerTask = 0;
    if (!look().spinner)
        return;
    // Each 50 ms tick advances the spinner by 0.08 of a turn and wraps at 1, so one full turn
    // takes about 625 ms.
    m_spinnerTurn = std::fmod(m_spinnerTurn + 0.08, 1.0);
    m_spinnerTask = m_services.scheduler->schedule(kSpinnerStep, [this] { tickSpinner(); });
    update();
}

void ActionButtonView::updateTooltip()
{
    // A long label or message is cut in the capsule; the tooltip holds it whole.
    const ActionButtonLook current = look();
    // An absent or empty text gives no tooltip. The accessible name always comes from the label,
    // never from an outcome message.
    setToolTip(current.text && !current.text->empty() ? actionText::tooltip(*current.text) : QString());
    setAccessibleName(actionText::plain(action().label));
}

} // namespace quillpane
