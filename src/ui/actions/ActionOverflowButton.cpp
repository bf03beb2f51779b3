/*
 * Shows the overflow capsule of a card's action row and runs the action picked from its menu
 * through one ActionRunFlow. Each click builds a fresh menu from the current action list, and
 * choosing an entry loads that action into the flow and starts it. Each state change of the flow
 * reaches stateChanged, which updates the enabled state, tooltip, size and painting.
 */
#include "ui/actions/ActionOverflowButton.h"

#include "ui/actions/ActionBarModel.h"
#include "ui/actions/ActionText.h"
#include "ui/style/SymbolCatalog.h"

#include <QMenu>
#include <QPainter>

namespace quillpane {

ActionOverflowButton::ActionOverflowButton(ActionServices services, QWidget *parent)
    : QAbstractButton(parent)
    , m_services(services)
    , m_flow(new ActionRunFlow(services, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tr("More actions"));
    connect(this, &QAbstractButton::clicked, this, &ActionOverflowButton::showMenu);
    connect(m_flow, &ActionRunFlow::stateChanged, this, &ActionOverflowButton::stateChanged);
    // This call sets the enabled state and tooltip from the flow's starting state.
    stateChanged();
}

ActionOverflowButton::~ActionOverflowButton() = default;

void ActionOverflowButton::setActions(std::vector<CardAction> actions)
{
    m_actions = std::move(actions);
}

void ActionOverflowButton::setRowHovering(bool hovering)
{
    if (m_rowHovering == hovering)
        return;
    m_rowHovering = hovering;
    update();
}

ActionCapsule::Metrics ActionOverflowButton::metrics() const
{
    // Idle, the dots sit padded by 4 on every side; a run's phases take the item button's size.
    if (m_flow->state().phase == ActionExecutionState::Phase::idle)
        return { 11, 4, 4 };
    return { kItemActionSize.fontSize, kItemActionSize.paddingH, 4 };
}

ActionButtonLook ActionOverflowButton::look() const
{
    ActionButtonLook look = overflowCapsuleLook(&m_flow->action(), m_flow->state(), m_rowHovering);
    // Without a runner the button is disabled, whatever the look says.
    if (!m_services.runner)
        look.enabled = false;
    return look;
}

QString ActionOverflowButton::displayText() const
{
    const ActionButtonLook current = look();
    return current.text ? actionText::plain(*current.text) : QString();
}

QSize ActionOverflowButton::sizeHint() const
{
    return ActionCapsule::sizeHint(look(), displayText(), metrics());
}

void ActionOverflowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ActionButtonLook current = look();
    // spinnerTurn is passed as 0, so a spinner look is drawn at its starting angle; a pressed
    // button is dimmed to 0.7.
    ActionCapsule::paint(painter, *this, rect(), current, displayText(), metrics(), current.backgroundOpacity, 0,
                         isDown() ? 0.7 : 1.0);
}

QMenu *ActionOverflowButton::createMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QColor color = palette().color(QPalette::WindowText);
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        const CardAction &action = m_actions[i];
        QAction *entry = menu->addAction(actionText::buttonTitle(action.label));
        if (action.icon && SymbolCatalog::contains(*action.icon))
            entry->setIcon(QPixmap::fromImage(SymbolCatalog::image(*action.icon, 32, color)));
        // Entries capture the index, not the action, and runEntry checks it against the list held
        // when the entry fires.
        connect(entry, &QAction::triggered, this, [this, i] { runEntry(i); });
    }
    return menu;
}

void ActionOverflowButton::runEntry(std::size_t index)
{
    // Nothing starts for an index past the list, or while the flow's canStart refuses.
    if (index >= m_actions.size() || !m_flow->canStart())
        return;
    m_flow->setAction(m_actions[index]);
    m_flow->start();
}

void ActionOverflowButton::showMenu()
{
    QMenu *menu = createMenu(this);
    // The menu deletes itself once closed, so each click's menu lives only while it is shown.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void ActionOverflowButton::stateChanged()
{
    setEnabled(look().enabled);
    // When idle with no message, the button shows the generic tooltip. Otherwise the tooltip
    // follows the look's text, and a look without text leaves the tooltip as it was.
    if (!m_flow->state().message && m_flow->state().phase == ActionExecutionState::Phase::idle)
        setToolTip(tr("More actions"));
    else if (const ActionButtonLook current = look(); current.text)
        setToolTip(actionText::tooltip(*current.text));
    // The metrics and text change with the phase, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

} // namespace quillpane
