#include "ui/main/FallbackCardItemView.h"

#include "ui/main/CardColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace quillpane {

FallbackCardItemView::FallbackCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_title(new QLabel(this))
    , m_value(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QLabel *label : { m_title, m_value }) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    m_title->setFont(titleFont);
    QFont valueFont = font();
    valueFont.setPixelSize(13);
    valueFont.setWeight(QFont::DemiBold);
    m_value->setFont(valueFont);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_title);
    row->addWidget(m_value, 1);
    applyColors();
}

void FallbackCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_title->setText(QString::fromStdString(card.title));
    m_value->setText(QString::fromStdString(card.formattedValue()));
    // A countdown's text changes by itself: redraw it every second while it is shown.
    if (card.type() == CardValueType::timer) {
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

void FallbackCardItemView::changeEvent(QEvent *event)
{
    CardItemView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void FallbackCardItemView::applyColors()
{
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, resolvedColor(systemColor(SystemColor::secondary), *this));
    m_title->setPalette(title);
    QPalette value = m_value->palette();
    value.setColor(QPalette::WindowText, resolvedColor(systemColor(SystemColor::primary), *this));
    m_value->setPalette(value);
}

} // namespace quillpane
