#pragma once

// The plain face of an item whose kind has no view of its own yet: its title and its value
// text, both as plain text.

#include "ui/items/CardItemView.h"

class QLabel;
class QTimer;

namespace quillpane {

class FallbackCardItemView : public CardItemView
{
    Q_OBJECT

public:
    explicit FallbackCardItemView(QWidget *parent = nullptr);
    void setCard(const CardData &card) override;

    QLabel *titleLabel() const { return m_title; }
    QLabel *valueLabel() const { return m_value; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();
    void shareWidth();

    QLabel *m_title;
    QLabel *m_value;
    QTimer *m_tick = nullptr;
};

} // namespace quillpane
