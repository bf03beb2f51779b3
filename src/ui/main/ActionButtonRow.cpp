/*
 * Shows a horizontal row of disabled push buttons, one per action. setActions rebuilds the row
 * only when the list differs from the stored one. buttons() returns the row's direct QPushButton
 * children.
 */
#include "ui/main/ActionButtonRow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quillpane {

ActionButtonRow::ActionButtonRow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
}

void ActionButtonRow::setActions(const std::vector<CardAction> &actions)
{
    // An equal list keeps the existing buttons.
    if (actions == m_actions)
        return;
    m_actions = actions;
    // Deleting a button also takes it out of the layout.
    for (QPushButton *button : buttons())
        delete button;
    for (const CardAction &action : m_actions) {
        // The label is card text: an "&" in it is a character, not a mnemonic.
        QString label = QString::fromStdString(action.label);
        label.replace('&', QStringLiteral("&&"));
        auto *button = new QPushButton(label, this);
        button->setEnabled(false);
        QFont f = button->font();
        // Labels use a fixed 12-pixel size.
        f.setPixelSize(12);
        button->setFont(f);
        m_layout->addWidget(button);
    }
}

QList<QPushButton *> ActionButtonRow::buttons() const
{
    return findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
}

} // namespace quillpane
