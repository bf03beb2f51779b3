/*
 * Builds the image that follows the pointer while a card is dragged: a rounded plate with a drop
 * shadow, a round link badge and the card's name cut to fit. The widget lays itself out once in
 * its constructor, with the plate's width fixed and the name already elided, so pixmap() can
 * render it straight away. The outer margin of kShadowMargin on every side leaves transparent room
 * for the plate's blurred, offset shadow, which would otherwise be clipped at the widget's edge.
 */
#include "ui/main/CardDragPreview.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/CardColors.h"
#include "ui/widgets/WidgetImage.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillpane {

namespace {

// A fixed 28 by 28 circle filled with a diagonal blue gradient, with a white link symbol in the
// middle.
class LinkBadge : public QWidget
{
    Q_OBJECT
public:
    explicit LinkBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved against this widget at paint time, so it follows the current
        // appearance.
        QColor blue = resolvedColor(systemColor(SystemColor::blue), *this);
        QColor faded = blue;
        faded.setAlphaF(0.7);
        // The gradient runs from the top-left corner to the bottom-right one, fading from full
        // blue to 70% opacity.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, blue);
        gradient.setColorAt(1, faded);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRectF(rect()));
        // A 12-pixel symbol at offset 8 is centred in the 28-pixel badge: (28 - 12) / 2 = 8.
        SymbolCatalog::paint(p, QRectF(8, 8, 12, 12), "link", Qt::white);
    }
};

// The preview's rounded background, with a corner radius of 14 in the control background colour.
class Plate : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(resolvedColor(systemColor(SystemColor::controlBackground), *this));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

} // namespace

CardDragPreview::CardDragPreview(const CardState &cardState, QWidget *parent)
    : QWidget(parent)
    , m_cardState(cardState)
{
    // Only the plate and its shadow paint; the margin around them stays see-through in the drag
    // image.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);

    auto *plate = new Plate(this);
    plate->setFixedWidth(kWidth);
    auto *shadow = new QGraphicsDropShadowEffect(plate);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 5);
    plate->setGraphicsEffect(shadow);
    outer->addWidget(plate);

    auto *row = new QHBoxLayout(plate);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(new LinkBadge(plate), 0, Qt::AlignVCenter);

    m_name = new QLabel(plate);
    m_name->setTextFormat(Qt::PlainText);
    QFont font = m_name->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    m_name->setFont(font);
    // The name's width is what the plate leaves after its two 14-pixel side margins, the 28-pixel
    // badge and the 10-pixel gap: 250 - 14 - 14 - 28 - 10 = 184 pixels.
    const int room = kWidth - 14 - 14 - 28 - 10;
    m_name->setText(
        QFontMetrics(font).elidedText(QString::fromStdString(cardState.config.name), Qt::ElideRight, room));
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Sizes the widget to its layout now, so the first pixmap() already has the final size.
    adjustSize();
}

QPixmap CardDragPreview::pixmap()
{
    return widgetImage(*this);
}

} // namespace quillpane

#include "CardDragPreview.moc"
