/*
 * Lays out a card's actions as a row of ActionButtonView widgets, reusing buttons through the
 * keeper so a button that is running survives a card update. setActions() hides dropped buttons
 * and deletes them later, gives every kept button the card configuration, and rebuilds the layout
 * only when the list of buttons has changed.
 */
#include "ui/actions/CardActionsBar.h"

#include "ui/actions/ActionBarModel.h"
#include "ui/actions/ActionButtonView.h"

#include <QHBoxLayout>

namespace quillpane {

CardActionsBar::CardActionsBar(ActionServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kCardBarSpacing);
    // The trailing stretch keeps the buttons at the leading edge.
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CardActionsBar::~CardActionsBar() = default;

void CardActionsBar::setActions(const std::vector<CardAction> &actions, const CardConfig &config)
{
    std::vector<ActionButtonView *> dropped;
    std::vector<ActionButtonView *> buttons = m_keeper.update(
        actions,
        [this](const CardAction &action) { return new ActionButtonView(action, m_services, kCardActionSize, this); },
        dropped);
    for (ActionButtonView *button : dropped) {
        button->hide();
        // The button is hidden at once so it leaves the row now, and deleted later on the event
        // loop.
        button->deleteLater();
    }
    for (ActionButtonView *button : buttons)
        button->setCardConfig(config);
    // Comparing pointer lists detects added, removed or reordered buttons; a config change alone
    // does not relayout.
    if (buttons != m_buttons) {
        // Taking items out of the layout deletes only the layout entries, not the button widgets;
        // the stretch is then added back at the end.
        while (QLayoutItem *item = m_layout->takeAt(0))
            delete item;
        for (ActionButtonView *button : buttons) {
            m_layout->addWidget(button, 0, Qt::AlignVCenter);
            button->show();
        }
        m_layout->addStretch(1);
        m_buttons = std::move(buttons);
    }
}

} // namespace quillpane
