/*
 * Shows an item as one row, with an elided title on the left and a right-aligned wrapping value on
 * the right. setCard stores the card, sets both texts and recomputes the title's maximum width,
 * which resizeEvent also does. For a timer value, a one-second timer re-formats the stored card so
 * the countdown text keeps moving. Colours come from the palette, so they are applied again on
 * each palette change.
 */
#include "ui/items/FallbackCardItemView.h"

#include "ui/style/CardColors.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/WrappingLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace quillpane {

FallbackCardItemView::FallbackCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_title(new ElidedLabel)
    , m_value(new WrappingLabel(13, QFont::DemiBold))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    m_title->setFont(titleFont);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_title);
    // The stretch factor of 1 gives the value all the width the title leaves; shareWidth caps the
    // title.
    row->addWidget(m_value, 1);
    applyColors();
}

void FallbackCardItemView::setCard(const CardData &card)
{
    // Kept because the tick lambda formats m_card each second, not the card passed in here.
    m_card = card;
    m_title->setText(QString::fromStdString(card.title));
    m_value->setText(QString::fromStdString(card.formattedValue()));
    // The new value text changes the value's size hint, so the split is worked out again.
    shareWidth();
    // A countdown's text changes by itself: redraw it every second while it is shown.
    if (card.value.type() == CardValueType::timer) {
        // Created once and parented to this view so Qt deletes it; later timer cards reuse it and
        // its single connection.
        if (!m_tick) {
            m_tick = new QTimer(this);
            m_tick->setInterval(1000);
            QObject::connect(m_tick, &QTimer::timeout, this,
                             [this] { m_value->setText(QString::fromStdString(m_card.formattedValue())); });
        }
        m_tick->start();
    } else if (m_tick) {
        m_tick->stop();
    }
}

void FallbackCardItemView::resizeEvent(QResizeEvent *event)
{
    CardItemView::resizeEvent(event);
    // A new width changes the room to split, so the title's cap is recomputed.
    shareWidth();
}

// The title keeps the room the value leaves, but never less than half the row when both are
// too long; the value wraps in the rest.
void FallbackCardItemView::shareWidth()
{
    // Example: width 300 and spacing 8 give room 292; a value hint of 100 leaves 192 for the
    // title, but a hint of 250 leaves 42, so the title gets 146 (half).
    const int room = std::max(0, width() - layout()->spacing());
    const int leftOver = room - m_value->sizeHint().width();
    m_title->setMaximumWidth(std::max(room / 2, leftOver));
}

void FallbackCardItemView::changeEvent(QEvent *event)
{
    CardItemView::changeEvent(event);
    // Resolved colours depend on the palette, so a palette change makes them stale.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void FallbackCardItemView::applyColors()
{
    setLabelColor(m_title, resolvedColor(systemColor(SystemColor::secondary), *this));
    setLabelColor(m_value, resolvedColor(systemColor(SystemColor::primary), *this));
}

} // namespace quillpane
