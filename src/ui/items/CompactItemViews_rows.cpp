// The three compact item rows: the standard row, the progress row and the status row.

#include "ui/items/CompactItemViews.h"
#include "ui/style/FixedPitchFont.h"

#include "ui/items/MiniCharts.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/WrappingLabel.h"

#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // card texts never render as markup
    return label;
}

// The rows keep resolved colours in their labels, so their changeEvent resolves them again on
// these two events.
bool isAppearanceChange(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
}

// A height from card data as whole pixels: negative or not a number gives 0, and a huge one
// stops at a size a widget can have (converting it unchecked would be undefined).
int framePixels(double points)
{
    constexpr double largest = 4096;
    if (!(points > 0))
        return 0;
    // Worked: 24.4 gives 24; 0, -3 and NaN give 0; 1e9 stops at 4096.
    return int(std::lround(std::min(points, largest)));
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// One line, cut with an ellipsis when the row is too narrow; text() keeps the whole text.
class OneLineLabel : public QLabel
{
    Q_OBJECT
public:
    explicit OneLineLabel(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override
    {
        // The minimum width is the text's full width, up to kCompactKeptTextWidth: a 60-pixel
        // title keeps 60, while a 300-pixel one may shrink to 96 and is then elided.
        return { std::min(sizeHint().width(), kCompactKeptTextWidth), QLabel::minimumSizeHint().height() };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QRect box = contentsRect();
        // The text is elided to the contents width on every paint, so a resize needs no new text.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

// Draws the widget scaled about its centre: the hover zoom of a row, children included.
class ScaleEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit ScaleEffect(QObject *parent = nullptr)
        : QGraphicsEffect(parent)
    {
    }
    void setScale(double scale)
    {
        m_scale = scale;
        // boundingRectFor depends on the scale, so the framework is told the bounds changed before
        // the repaint.
        updateBoundingRect();
        update();
    }
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        const double dx = rect.width() * (m_scale - 1) / 2;
        const double dy = rect.height() * (m_scale - 1) / 2;
        // Worked: a 300 by 60 row at 1.01 grows by 1.5 pixels on the left and right and 0.3 above
        // and below.
        return rect.adjusted(-dx, -dy, dx, dy);
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        // The source is taken unpadded in logical coordinates, and the painter is scaled about the
        // centre of its bounds so the row grows evenly on all sides.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(bounds.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_scale = 1.0;
};

} // namespace

// --- StructuredCardItemView

StructuredCardItemView::StructuredCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_scaleAnimation(new QVariantAnimation(this))
    , m_iconTile(new IconTileView(17, this))
    , m_title(new OneLineLabel(this))
    , m_subtitle(new WrappingLabel(10, QFont::Medium, this))
    , m_pill(new PillLabel(this))
    , m_numberColumn(new QWidget(this))
    , m_number(new RollingTextLabel(m_numberColumn))
    , m_trend(new MiniSparkline(m_numberColumn))
    , m_diffRow(new QWidget(m_numberColumn))
    , m_additions(plainLabel(m_diffRow))
    , m_deletions(plainLabel(m_diffRow))
    , m_bars(new MiniBarChart(this))
    , m_line(new MiniSparkline(this))
{
    // The row holds every right-side widget at once; applyModel shows only the one named by the
    // model's right side.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(m_iconTile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->setFont(pixelFont(13, QFont::DemiBold, font()));
    // The extra height of a tall right side goes above and below, keeping the lines together.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    // The spacer, not the texts, takes the stretch: a layout shrinks stretching items first,
    // and the texts keep their width before the right side gives way.
    row->addLayout(texts);
    row->addStretch(1);

    row->addWidget(m_pill, 0, Qt::AlignVCenter);

    auto *numberColumn = new QVBoxLayout(m_numberColumn);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->setSpacing(4);
    auto *valueRow = new QHBoxLayout;
    // The trend line's overflow margin already adds to the 8 points between it and the value.
    valueRow->setSpacing(8 - kMiniChartOverflow);
    valueRow->addWidget(m_trend, 0, Qt::AlignVCenter);
    QFont numberFont = pixelFont(22, QFont::Bold, font());
    m_number->setFont(numberFont);
    valueRow->addWidget(m_number, 0, Qt::AlignVCenter);
    numberColumn->addLayout(valueRow);
    auto *diff = new QHBoxLayout(m_diffRow);
    diff->setContentsMargins(0, 0, 0, 0);
    diff->setSpacing(8);
    const QFont mono = fixedPitchFont(11, QFont::DemiBold);
    m_additions->setFont(mono);
    m_deletions->setFont(mono);
    diff->addWidget(m_additions);
    diff->addWidget(m_deletions);
    // The diff counts sit under the value, right-aligned with it.
    numberColumn->addWidget(m_diffRow, 0, Qt::AlignRight);
    row->addWidget(m_numberColumn, 0, Qt::AlignVCenter);

    row->addWidget(m_bars, 0, Qt::AlignVCenter);
    row->addWidget(m_line, 0, Qt::AlignVCenter);

    m_scaleAnimation->setDuration(250);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only supplies values, and setScale applies each one to the graphics effect;
    // setHovering sets the start and end on each hover change.
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setScale(value.toDouble()); });

    // Applying the empty model here hides the tile, the subtitle and every right-side part until a
    // card arrives.
    applyModel();
}

StructuredCardItemView::StructuredCardItemView(const CardData &card, QWidget *parent)
    : StructuredCardItemView(parent)
{
    setCard(card);
}

StructuredCardItemView::~StructuredCardItemView() = default;

void StructuredCardItemView::setCard(const CardData &card)
{
    // The card is stored before the comparison, so m_card always holds the latest item, even when
    // the model, and with it the screen, stays the same.
    m_card = card;
    StructuredItemModel model = structuredItemModel(card);
    // An equal model leaves m_shownNumber untouched, so a value that changes while its text stays
    // the same does not move the reference for the next roll's direction.
    if (model == m_model)
        return;
    m_model = std::move(model);
    applyModel();
}

void StructuredCardItemView::applyModel()
{
    const StructuredItemModel &m = m_model;
    m_iconTile->setVisible(m.iconTile.has_value());
    if (m.iconTile)
        m_iconTile->setTile(*m.iconTile);
    m_title->setText(qs(m.title));
    m_subtitle->setVisible(m.subtitle.has_value());
    m_subtitle->setText(qs(m.subtitle.value_or(std::string())));

    m_pill->setVisible(m.right == StructuredRightSide::textPill);
    m_pill->setText(m.pillText);
    m_pill->setTextColor(m.pillColor);

    m_numberColumn->setVisible(m.right == StructuredRightSide::number);
    const double *newValue = m_card.value.getIf<CardValueType::number>();
    // The new text rolls downwards only when both the new value and the last shown value are
    // numbers and the new one is smaller. So 10 then 8 rolls down, while 8 then 10, or a first
    // value, rolls up.
    m_number->setRollingText(qs(m.numberText), !newValue || !m_shownNumber || *newValue >= *m_shownNumber);
    // A value that is not a number clears the reference, so the next number rolls up.
    m_shownNumber = newValue ? std::optional<double>(*newValue) : std::nullopt;
    m_trend->setVisible(m.sparkline.has_value());
    if (m.sparkline) {
        m_trend->setValues(m.sparkline->values);
        m_trend->setColor(m.sparkline->color);
        // The width is the model's fixed 60; the height comes from card data, so it goes through
        // framePixels.
        m_trend->setFrameSize(QSize(int(m.sparkline->width), framePixels(m.sparkline->height)));
    }
    m_diffRow->setVisible(m.diff.has_value());
    if (m.diff) {
        m_additions->setText(qs(m.diff->additionsText));
        m_deletions->setText(qs(m.diff->deletionsText));
    }

    // A chart side without chart data shows neither chart.
    const bool chart = m.right == StructuredRightSide::chart && m.chart;
    const bool line = chart && m.chart->kind == MiniChartKind::line;
    m_bars->setVisible(chart && !line);
    m_line->setVisible(line);
    if (chart) {
        // The cast gives both branches of the conditional the shared base type, so one sequence of
        // calls serves either chart.
        MiniChartBase *view = line ? static_cast<MiniChartBase *>(m_line) : m_bars;
        view->setValues(m.chart->values);
        view->setColor(m.chart->color);
    }
    applyColors();
}

void StructuredCardItemView::applyColors()
{
    setLabelColor(m_title, resolvedColor(systemColor(SystemColor::primary), *this));
    setLabelColor(m_subtitle, resolvedColor(systemColor(SystemColor::secondary), *this));
    setLabelColor(m_number, resolvedColor(m_model.numberColor, *this));
    // Diff colours are applied only when a diff exists; the hidden labels keep whatever colour
    // they had.
    if (m_model.diff) {
        setLabelColor(m_additions, resolvedColor(m_model.diff->additionsColor, *this));
        setLabelColor(m_deletions, resolvedColor(m_model.diff->deletionsColor, *this));
    }
}

void StructuredCardItemView::changeEvent(QEvent *event)
{
    CardItemView::changeEvent(event);
    if (isAppearanceChange(event))
        applyColors();
}

void StructuredCardItemView::enterEvent(QEnterEvent *event)
{
    CardItemView::enterEvent(event);
    setHovering(true);
}

void StructuredCardItemView::leaveEvent(QEvent *event)
{
    CardItemView::leaveEvent(event);
    setHovering(false);
}

void StructuredCardItemView::setHovering(bool hovering)
{
    // Repeated enter or leave events for the same state do not restart the animation.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_scaleAnimation->stop();
    // Starting from the current scale, not from 1.0 or 1.01, lets a hover that ends mid-zoom
    // shrink back from where it is, for example from 1.005 to 1.0.
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(hovering ? 1.01 : 1.0);
    m_scaleAnimation->start();
}

void StructuredCardItemView::setScale(double scale)
{
    m_scale = scale;
    // The effect exists only while the row is zoomed, so a resting row paints directly.
    auto *effect = dynamic_cast<ScaleEffect *>(graphicsEffect());
    // At exactly 1.0, the end of the shrink animation, the effect is removed; setGraphicsEffect
    // deletes the effect it replaces.
    if (scale == 1.0) {
        if (effect)
            setGraphicsEffect(nullptr);
        return;
    }
    // The widget takes ownership of the new effect, and any other kind of effect it had is
    // replaced.
    if (!effect) {
        effect = new ScaleEffect;
        setGraphicsEffect(effect);
    }
    effect->setScale(scale);
}

// --- ProgressCardItemView

ProgressCardItemView::ProgressCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_title(new WrappingLabel(13, QFont::DemiBold, this))
    , m_bar(new ProgressBarView(this))
    , m_percent(plainLabel(this))
    , m_subtitle(new WrappingLabel(11, QFont::Medium, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_bar);
    auto *row = new QHBoxLayout;
    m_percent->setFont(pixelFont(11, QFont::Medium, font()));
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_subtitle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // Applying the default card here gives the widgets a consistent first state; the card
    // constructor then applies its own card over it.
    setCard(m_card);
}

ProgressCardItemView::ProgressCardItemView(const CardData &card, QWidget *parent)
    : ProgressCardItemView(parent)
{
    setCard(card);
}

void ProgressCardItemView::setCard(const CardData &card)
{
    m_card = card;
    // Every call rebuilds and reapplies the model; there is no equality shortcut here, unlike in
    // the standard row.
    m_model = progressItemModel(card);
    m_title->setText(qs(m_model.title));
    m_bar->setFill(m_model.hasProgress, m_model.fraction, m_model.barColor);
    // The percentage label is hidden without a progress value, when its text is empty anyway.
    m_percent->setVisible(m_model.hasProgress);
    m_percent->setText(qs(m_model.percentText));
    m_subtitle->setVisible(m_model.subtitle.has_value());
    m_subtitle->setText(qs(m_model.subtitle.value_or(std::string())));
    applyColors();
}

void ProgressCardItemView::applyColors()
{
    setLabelColor(m_title, resolvedColor(systemColor(SystemColor::primary), *this));
    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    // The percentage and the subtitle share the secondary colour, resolved once.
    setLabelColor(m_percent, secondary);
    setLabelColor(m_subtitle, secondary);
}

void ProgressCardItemView::changeEvent(QEvent *event)
{
    CardItemView::changeEvent(event);
    if (isAppearanceChange(event))
        applyColors();
}

// --- StatusCardItemView

StatusCardItemView::StatusCardItemView(QWidget *parent)
    : CardItemView(parent)
    , m_tile(new IconTileView(17, this))
    , m_title(new WrappingLabel(12, QFont::Medium, this))
    , m_status(new WrappingLabel(17, QFont::Bold, this))
    , m_right(new WrappingLabel(11, QFont::Medium, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    texts->addStretch(1);
    // The spacer, not the texts, takes the stretch: a layout shrinks stretching items first,
    // and the texts keep their width before the right side gives way.
    row->addLayout(texts);
    row->addStretch(1);
    // The members are declared as QLabel, so the cast is needed to reach WrappingLabel's cap; each
    // of the three texts keeps up to kCompactKeptTextWidth of its width before it wraps.
    static_cast<WrappingLabel *>(m_title)->setMinimumWidthCap(kCompactKeptTextWidth);
    static_cast<WrappingLabel *>(m_status)->setMinimumWidthCap(kCompactKeptTextWidth);
    static_cast<WrappingLabel *>(m_right)->setMinimumWidthCap(kCompactKeptTextWidth);
    row->addWidget(m_right, 0, Qt::AlignVCenter);
    // As in the progress row, the default card sets a consistent first state.
    setCard(m_card);
}

StatusCardItemView::StatusCardItemView(const CardData &card, QWidget *parent)
    : StatusCardItemView(parent)
{
    setCard(card);
}

void StatusCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = statusItemModel(card);
    // The status tile always shows a symbol, never an emoji, on the status colour.
    m_tile->setTile(IconTileModel { m_model.symbol, {}, m_model.color });
    m_title->setVisible(!m_model.title.empty());
    m_title->setText(qs(m_model.title));
    // The font is set on every call because its size, 19 or 17 pixels, depends on whether the item
    // has a title.
    m_status->setFont(pixelFont(m_model.statusPixels, QFont::Bold, font()));
    m_status->setText(qs(m_model.statusText));
    m_right->setVisible(m_model.rightLabel.has_value());
    m_right->setText(qs(m_model.rightLabel.value_or(std::string())));
    applyColors();
}

void StatusCardItemView::applyColors()
{
    setLabelColor(m_title, resolvedColor(systemColor(SystemColor::secondary), *this));
    // Only the status text takes the status colour; the title and the right label stay secondary.
    setLabelColor(m_status, resolvedColor(m_model.color, *this));
    setLabelColor(m_right, resolvedColor(systemColor(SystemColor::secondary), *this));
}

void StatusCardItemView::changeEvent(QEvent *event)
{
    CardItemView::changeEvent(event);
    if (isAppearanceChange(event))
        applyColors();
}

} // namespace quillpane

#include "CompactItemViews_rows.moc"
