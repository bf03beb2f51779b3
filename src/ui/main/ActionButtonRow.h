#pragma once

// The buttons a card or an item offers, one per action, titled by its label. Running an
// action needs the action runner, which this program does not have yet, so every button is
// shown disabled.

#include "model/records/CardAction.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QPushButton;

namespace quillpane {

class ActionButtonRow : public QWidget
{
    Q_OBJECT

public:
    explicit ActionButtonRow(QWidget *parent = nullptr);
    void setActions(const std::vector<CardAction> &actions);
    const std::vector<CardAction> &actions() const { return m_actions; }
    QList<QPushButton *> buttons() const;

private:
    std::vector<CardAction> m_actions;
    QHBoxLayout *m_layout;
};

} // namespace quillpane
