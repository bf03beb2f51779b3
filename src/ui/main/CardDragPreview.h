#pragma once

// What follows the pointer while a card is dragged in the main window's list: a small plate
// with a link badge and the card's name.

#include "model/CardState.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace quillpane {

class CardDragPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 250;
    // Room around the plate for its shadow.
    static constexpr int kShadowMargin = 16;

    explicit CardDragPreview(const CardState &cardState, QWidget *parent = nullptr);

    const CardState &cardState() const { return m_cardState; }
    QLabel *nameLabel() const { return m_name; }
    // The preview as the drag's image.
    QPixmap pixmap();

private:
    CardState m_cardState;
    QLabel *m_name;
};

} // namespace quillpane
