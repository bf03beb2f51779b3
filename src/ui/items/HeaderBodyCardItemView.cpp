/*
 * Builds and paints the header-and-body item. headerBodyModel turns a CardData into a
 * HeaderBodyModel of texts and adaptive colors. setCard stores that model, and applyModel pushes
 * its texts and visibility into the labels before applyColors resolves the colors against the
 * current palette into the header box, labels and body block. A palette change reruns only
 * applyColors, so a light or dark switch recolors from the same model without touching the texts.
 * The header box and body block are small painted widgets that keep the last tint or fill they
 * were given and repaint on each set.
 */
#include "ui/items/HeaderBodyCardItemView.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/WrappingLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

// The body's tinted rounded block.
class BodyBlock : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Repaints at once with the new fill; applyColors calls this for each card and each palette
    // change.
    void setFill(const QColor &fill)
    {
        m_fill = fill;
        update();
    }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // Radius 10 is the same as the header box's, so both blocks share one rounding.
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_fill;
};

} // namespace

// The 36 by 36 header box: a tinted rounded square with the symbol or emoji centred on it.
class HeaderBoxView : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderBoxView(QWidget *parent)
        : QWidget(parent)
    {
        // The box keeps this size whatever the title column beside it takes.
        setFixedSize(36, 36);
    }
    void set(HeaderBodyModel::Box box, std::string text, QColor tint)
    {
        m_box = box;
        m_text = std::move(text);
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_tint, 0.2));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // The symbol goes in a 16 by 16 square centred in the box: (36 - 16) / 2 = 10, so at (10,
        // 10). Box::none paints only the tinted square, but applyModel hides the box then.
        if (m_box == HeaderBodyModel::Box::symbol) {
            const QRectF square((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16);
            SymbolCatalog::paint(painter, square, m_text, m_tint);
        } else if (m_box == HeaderBodyModel::Box::emoji) {
            // An emoji is drawn as text in an 18-pixel font in the window text color, not in the
            // tint.
            painter.setFont(pixelFont(18, QFont::Normal));
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(m_text));
        }
    }

private:
    HeaderBodyModel::Box m_box = HeaderBodyModel::Box::none;
    std::string m_text;
    QColor m_tint;
};

HeaderBodyModel headerBodyModel(const CardData &card)
{
    HeaderBodyModel model;
    // An icon wins over an emoji when a card has both; with neither, the box stays none.
    if (card.icon) {
        model.box = HeaderBodyModel::Box::symbol;
        model.boxText = *card.icon;
    } else if (card.emoji) {
        model.box = HeaderBodyModel::Box::emoji;
        model.boxText = *card.emoji;
    }
    const auto itemColor = colorFromString(card.color);
    // The box tint falls back from iconColor to the card's color to system blue, so a card with a
    // color but no iconColor tints both box and body with that color.
    model.boxTint =
        colorFromString(card.iconColor).value_or(itemColor.value_or(systemColor(SystemColor::blue)));
    model.title = card.title;
    model.subtitle = card.subtitle;
    // Only a text value gives a body; any other kind leaves it empty, and applyModel hides the
    // block.
    if (const auto *text = card.value.getIf<CardValueType::text>())
        model.body = *text;
    model.bodyTint = itemColor.value_or(systemColor(SystemColor::primary));
    return model;
}

HeaderBodyCardItemView::HeaderBodyCardItemView(QWidget *parent)
    : CardItemView(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_box = new HeaderBoxView(this);
    header->addWidget(m_box, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new WrappingLabel(15, QFont::Bold, this);
    m_subtitle = new WrappingLabel(11, QFont::Medium, this);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    // The title column takes the rest of the row, so the header fills the width.
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *block = new BodyBlock(this);
    m_bodyBlock = block;
    auto *blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(12, 10, 12, 10);
    m_body = new WrappingLabel(14, QFont::Medium, block);
    blockLayout->addWidget(m_body);
    column->addWidget(block);

    // Applies the default model, so the box, subtitle and body block start hidden before any card
    // arrives.
    applyModel();
}

HeaderBodyCardItemView::HeaderBodyCardItemView(const CardData &card, QWidget *parent)
    : HeaderBodyCardItemView(parent)
{
    setCard(card);
}

void HeaderBodyCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = headerBodyModel(card);
    applyModel();
}

void HeaderBodyCardItemView::applyModel()
{
    m_box->setVisible(m_model.box != HeaderBodyModel::Box::none);
    m_title->setText(QString::fromStdString(m_model.title));
    m_subtitle->setVisible(m_model.subtitle.has_value());
    // The text is set even while hidden, and cleared for a missing subtitle, so no earlier card's
    // subtitle lingers.
    m_subtitle->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
    m_bodyBlock->setVisible(m_model.body.has_value());
    m_body->setText(QString::fromStdString(m_model.body.value_or(std::string())));
    applyColors();
}

void HeaderBodyCardItemView::applyColors()
{
    // Colors are resolved here against this widget rather than kept resolved in the model, which
    // lets changeEvent recolor from the same model.
    m_box->set(m_model.box, m_model.boxText, resolvedColor(m_model.boxTint, *this));
    setLabelColor(m_title, resolvedColor(systemColor(SystemColor::primary), *this));
    setLabelColor(m_subtitle, resolvedColor(systemColor(SystemColor::secondary), *this));
    const QColor bodyTint = resolvedColor(m_model.bodyTint, *this);
    // One resolved tint serves both the body text, at alpha 0.9, and the block fill, at 0.08.
    setLabelColor(m_body, withAlpha(bodyTint, 0.9));
    // The cast holds because m_bodyBlock is only ever the BodyBlock made in the constructor.
    static_cast<BodyBlock *>(m_bodyBlock)->setFill(withAlpha(bodyTint, 0.08));
}

void HeaderBodyCardItemView::changeEvent(QEvent *event)
{
    CardItemView::changeEvent(event);
    // A switch between light and dark arrives as a new palette.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

} // namespace quillpane

#include "HeaderBodyCardItemView.moc"
