#pragma once

// The base of every item view inside a card tile. A tile keeps its item views by item id and
// place and hands a kept view the item's new data, so what the view holds of its own (a
// hover, a copy confirmation, a timer's start) survives pushes.

#include "model/CardData.h"

#include <QWidget>

namespace quillpane {

class CardItemView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shows `card`; called once after construction and again for every update.
    virtual void setCard(const CardData &card) = 0;
    const CardData &card() const { return m_card; }

protected:
    CardData m_card;
};

} // namespace quillpane
