#include "ui/main/FallbackCardItemView.h"

#include "ui/main/CardColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

// Card text on one line, cut with an ellipsis when it gets less than its full width; it never
// asks for more than nothing, so a long title cannot widen the tile.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel() { setTextFormat(Qt::PlainText); }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
};

// Card text that wraps at word boundaries, and inside a word that is wider than the room it
// gets, so that a long value cannot widen the tile either.
class WrapAnywhereLabel : public QLabel
{
public:
    WrapAnywhereLabel()
    {
        setTextFormat(Qt::PlainText);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        return std::max(fontMetrics().height(), int(std::ceil(laidOut(layout, width))));
    }
    QSize sizeHint() const override
    {
        int widest = 1;
        for (const QString &line : text().split(QLatin1Char('\n')))
            widest = std::max(widest, fontMetrics().horizontalAdvance(line) + 1);
        return { widest, heightForWidth(widest) };
    }
    QSize minimumSizeHint() const override { return { 0, fontMetrics().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout;
        laidOut(layout, width());
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    qreal laidOut(QTextLayout &layout, int width) const
    {
        QString all = text();
        all.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(all);
        layout.setFont(font());
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }
};

} // namespace

FallbackCardItemView::FallbackCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_title(new ElidedLabel)
    , m_value(new WrapAnywhereLabel)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    m_title->setFont(titleFont);
    QFont valueFont = font();
    valueFont.setPixelSize(13);
    valueFont.setWeight(QFont::DemiBold);
    m_value->setFont(valueFont);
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
    shareWidth();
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

void FallbackCardItemView::resizeEvent(QResizeEvent *event)
{
    CardItemView::resizeEvent(event);
    shareWidth();
}

// The title keeps the room the value leaves, but never less than half the row when both are
// too long; the value wraps in the rest.
void FallbackCardItemView::shareWidth()
{
    const int room = std::max(0, width() - layout()->spacing());
    const int leftOver = room - m_value->sizeHint().width();
    m_title->setMaximumWidth(std::max(room / 2, leftOver));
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
