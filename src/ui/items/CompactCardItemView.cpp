/*
 * Builds one cell of an item grid: compactCellModel turns a CardData into a CompactCellModel, and
 * CompactCardItemView creates every widget a cell could need once, then applyModel shows only
 * those matching the model's symbol and value kinds and fills in their texts. applyColors hands
 * each widget an AdaptiveColor that is resolved only when it paints, so a palette change needs
 * just a repaint. The helper widgets fit their own text: labels wrap or end in an ellipsis, the
 * number shrinks before it is cut, and the ring gauge scales its centre text. A tooltip with the
 * full text appears only when something was cut. A new card reaches the screen only through
 * setCard, which rebuilds the model and reapplies it.
 */
#include "ui/items/CompactCardItemView.h"

#include "ui/style/SymbolCatalog.h"
#include "model/Text.h"
#include "ui/items/CompactFormat.h"
#include "ui/items/TextLines.h"
#include "ui/style/StatusStyle.h"
#include "ui/style/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillpane {

namespace {

// The ellipsis character that marks a cut line; CellTextLabel looks for it in the shown lines to
// decide whether the text was cut.
const QChar kEllipsis(0x2026);

// Shows `full` as the tooltip when what is drawn is not all of it.
bool showCutTextToolTip(QWidget *widget, QEvent *event, bool cut, const QString &full)
{
    // Any other event returns false so the caller passes it on; a tooltip event is always
    // consumed, and a stale tooltip is hidden when nothing is cut.
    if (event->type() != QEvent::ToolTip)
        return false;
    if (cut)
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), full, widget);
    else
        QToolTip::hideText();
    return true;
}

} // namespace

FittedLine fitOneLine(const QString &text, QFont font, int width, double minimumScale)
{
    // pixelSize() is -1 for a font sized in points, so QFontInfo supplies the pixel size it
    // actually renders at.
    const int full = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // For example, 18 px at scale 0.6 gives ceil(10.8) = 11, so sizes 18 down to 11 are tried; the
    // floor of 1 keeps a tiny font from reaching 0.
    const int smallest = std::max(1, int(std::ceil(full * minimumScale)));
    for (int pixels = full; pixels >= smallest; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return { font, text, false };
    }
    // Nothing fit, so the text is elided at the smallest size; a negative width is treated as 0,
    // and elided is true only if the text actually changed.
    font.setPixelSize(smallest);
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width));
    return { font, cut, cut != text };
}

// A symbol from the catalog filling a fixed square, in a colour resolved at paint time.
class CellSymbolView : public QWidget
{
    Q_OBJECT
public:
    // The side is fixed in both directions, so layouts never stretch or squeeze the symbol.
    CellSymbolView(int side, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(side, side);
    }
    // Callers pass an empty name for a symbol that is hidden; update() schedules a repaint with
    // the new name and colour.
    void set(std::string name, AdaptiveColor color)
    {
        m_name = std::move(name);
        m_color = color;
        update();
    }
    const std::string &name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is resolved here, at paint time, so a light or dark palette switch only needs
        // a repaint.
        SymbolCatalog::paint(painter, QRectF(rect()), m_name, resolvedColor(m_color, *this));
    }

private:
    std::string m_name;
    AdaptiveColor m_color;
};

// A centred plain-text label of at most `maxLines` lines; what does not fit ends in an
// ellipsis, and the label never asks for more width than it is given.
class CellTextLabel : public QLabel
{
    Q_OBJECT
public:
    // maxLines is raised to at least 1. Wrapping and a preferred vertical size apply only to
    // multi-line labels, so a one-line label keeps a fixed height.
    CellTextLabel(int pixels, QFont::Weight weight, int maxLines, QWidget *parent)
        : QLabel(parent)
        , m_maxLines(std::max(1, maxLines))
    {
        setTextFormat(Qt::PlainText); // card texts never render as markup
        setFont(pixelFont(pixels, weight));
        setAlignment(Qt::AlignCenter);
        setWordWrap(m_maxLines > 1);
        setSizePolicy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    }
    void setColor(const AdaptiveColor &color)
    {
        m_color = color;
        update();
    }

    // The lines drawn within `width`.
    QStringList shownLines(int width) const { return shownTextLines(text(), font(), width, m_maxLines); }

    // The width is the widest paragraph, plus one pixel so rounding cannot force a wrap. The
    // height is what that width needs.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        int natural = 0;
        for (const QString &paragraph : text().split(QLatin1Char('\n')))
            natural = std::max(natural, metrics.horizontalAdvance(paragraph));
        return { natural + 1, heightForWidth(natural + 1) };
    }
    // A minimum width of 0 lets the layout squeeze the label, which then elides instead of
    // widening the cell.
    QSize minimumSizeHint() const override { return { 0, QFontMetrics(font()).height() }; }
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override
    {
        // Even empty text reserves one line's height, so a cell's rows do not collapse.
        const int lines = std::max<int>(1, int(shownLines(width).size()));
        return lines * QFontMetrics(font()).lineSpacing();
    }

protected:
    bool event(QEvent *event) override
    {
        // An explicit tooltip set on the label takes precedence; this handles only labels without
        // one.
        if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
            const QString all = text();
            const QString shown = shownLines(contentsRect().width()).join(QLatin1Char('\n'));
            // Cut when an ellipsis was added or a line lost text; wrapping alone cuts nothing.
            const bool cut = shown.contains(kEllipsis) && !all.contains(kEllipsis);
            return showCutTextToolTip(this, event, cut, all);
        }
        return QLabel::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(resolvedColor(m_color, *this));
        const QRect area = contentsRect();
        const QStringList lines = shownLines(area.width());
        const QFontMetrics metrics(font());
        // The block of lines is centred vertically. For example, two lines of spacing 15 in an
        // area 40 high start 5 below the top. A block taller than the area starts above it.
        const int block = int(lines.size()) * metrics.lineSpacing();
        int y = area.top() + (area.height() - block) / 2;
        for (const QString &line : lines) {
            painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()), Qt::AlignCenter,
                             line);
            y += metrics.lineSpacing();
        }
    }

private:
    int m_maxLines;
    AdaptiveColor m_color = systemColor(SystemColor::primary);
};

// The number's text, wrapping as needed; a new text rolls in from below as the old one
// rolls out at the top.
class CellNumberView : public QLabel
{
    Q_OBJECT
public:
    explicit CellNumberView(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(pixelFont(18, QFont::Bold));
        setAlignment(Qt::AlignCenter);
        // A 350 ms ease-out from 0 to 1; each step repaints, and paintEvent reads the current
        // value as the roll's progress.
        m_roll.setDuration(350);
        m_roll.setEasingCurve(QEasingCurve::OutCubic);
        m_roll.setStartValue(0.0);
        m_roll.setEndValue(1.0);
        QObject::connect(&m_roll, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setNumberText(const QString &value)
    {
        // The same text again neither restarts the roll nor repaints.
        if (value == text())
            return;
        // The outgoing text is kept so paintEvent can draw it rolling out.
        m_previous = text();
        setText(value);
        // Stopping first makes each change start its roll from 0, even in mid-roll.
        m_roll.stop();
        // A hidden widget, or the first text after an empty one, swaps in without animating.
        if (isVisible() && !m_previous.isEmpty())
            m_roll.start();
    }
    void setColor(const AdaptiveColor &color)
    {
        m_color = color;
        update();
    }
    bool isRolling() const { return m_roll.state() == QAbstractAnimation::Running; }

    // One line, however long: it shrinks, then loses its end, never both sides.
    FittedLine fitted(const QString &value) const
    {
        return fitOneLine(value, font(), contentsRect().width(), CompactCardItemView::kNumberMinimumScale);
    }
    // A zero width hint keeps a long number from widening its cell; it shrinks and elides instead.
    QSize sizeHint() const override { return { 0, QFontMetrics(font()).height() }; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }

protected:
    bool event(QEvent *event) override
    {
        // The tooltip appears only when the fitted line had to lose its end, not when it merely
        // shrank.
        if (event->type() == QEvent::ToolTip && toolTip().isEmpty())
            return showCutTextToolTip(this, event, fitted(text()).elided, text());
        return QLabel::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor color = resolvedColor(m_color, *this);
        const QRect area = contentsRect();
        const int flags = int(Qt::AlignCenter) | Qt::TextSingleLine;
        const auto draw = [&](const QRect &box, const QString &value) {
            const FittedLine line = fitted(value);
            painter.setFont(line.font);
            painter.drawText(box, flags, line.text);
        };
        if (!isRolling()) {
            painter.setPen(color);
            draw(area, text());
            return;
        }
        const double progress = m_roll.currentValue().toDouble();
        // Each text travels half the height, at least 1 px. With height 40 the travel is 20; at
        // progress 0.5 the old text is 10 up and the new one 10 down, each at half alpha.
        const int travel = std::max(1, area.height() / 2);
        // The clip keeps both moving texts inside the contents rect.
        painter.setClipRect(area);
        painter.setPen(withAlpha(color, 1 - progress));
        draw(area.translated(0, -int(travel * progress)), m_previous);
        painter.setPen(withAlpha(color, progress));
        draw(area.translated(0, int(travel * (1 - progress))), text());
    }

private:
    QString m_previous;
    AdaptiveColor m_color = systemColor(SystemColor::primary);
    QVariantAnimation m_roll;
};

// --- CompactGaugeView

std::optional<double> CompactGaugeView::fraction(const GaugeData &data)
{
    // With no min and no max, a value of 72 gives (72 - 0) / 100 = 0.72. The negated test below
    // also rejects a NaN span.
    const double low = data.min.value_or(0);
    const double span = data.max.value_or(100) - low;
    if (!(span > 0))
        return std::nullopt;
    return (data.value - low) / span;
}

RingTrim CompactGaugeView::valueTrim(const GaugeData &data)
{
    const auto f = fraction(data);
    // from == to is an empty trim, which arcFor turns into no arc at all.
    if (!f)
        return { kTrackFrom, kTrackFrom };
    // For example, fraction 0.5 gives to = 0.15 + 0.35 = 0.5, while fraction 2 gives 1.55, capped
    // at 1.0.
    return { kTrackFrom, std::min(kTrackFrom + (kTrackTo - kTrackFrom) * *f, 1.0) };
}

std::string CompactGaugeView::valueText(const GaugeData &data)
{
    if (data.unit)
        return text::fixedDouble(data.value, 0) + *data.unit;
    const auto f = fraction(data);
    // Without a fraction the text is "0%"; the percentage is not clamped, so 150 out of 100 reads
    // "150%".
    return (f ? text::fixedDouble(*f * 100, 0) : std::string("0")) + "%";
}

std::optional<RingArc> CompactGaugeView::arcFor(RingTrim trim)
{
    // The trim is clamped to the circle, 0 to 1, before it is turned into degrees.
    const double from = std::max(trim.from, 0.0);
    const double to = std::min(trim.to, 1.0);
    if (!(to > from))
        return std::nullopt;
    // The ring's length runs clockwise from three o'clock and is turned a further quarter
    // clockwise; QPainter counts counter-clockwise.
    return RingArc { -(360 * from + 90), -360 * (to - from) };
}

CompactGaugeView::CompactGaugeView(double lineWidth, double diameter, QWidget *parent)
    : QWidget(parent)
    , m_lineWidth(lineWidth)
    , m_diameter(diameter)
{
    // The stroke is centred on the circle, so half of it lies outside the diameter; the
    // widget leaves room for it rather than clip the ring.
    const int side = int(std::ceil(diameter + lineWidth));
    // The cell's gauge, line width 5 and diameter 50, gets a side of ceil(55) = 55.
    setFixedSize(side, side);
}

void CompactGaugeView::setGauge(const GaugeData &data, const AdaptiveColor &color)
{
    m_data = data;
    m_color = color;
    update();
}

void CompactGaugeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A square the size of the diameter, centred in the widget, so the stroke's outer half falls
    // in the margin.
    const QRectF ring((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter, m_diameter);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);

    // Empty trims draw nothing; round caps give both ends of each arc rounded tips.
    const auto strokeArc = [&](RingTrim trim, const QColor &color) {
        const auto arc = arcFor(trim);
        if (!arc)
            return;
        QPainterPath path;
        path.arcMoveTo(ring, arc->startDegrees);
        path.arcTo(ring, arc->startDegrees, arc->sweepDegrees);
        QPen pen(color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(path, pen);
    };
    // The faint track is drawn first so the value's arc lies over it.
    strokeArc({ kTrackFrom, kTrackTo }, withAlpha(primary, 0.15));
    strokeArc(valueTrim(m_data), resolvedColor(m_color, *this));

    // The text may shrink to 60 % of its size before it is cut short.
    const QString text = QString::fromStdString(valueText(m_data));
    // For the cell's gauge this is 50 - 2 x 5 - 8 = 32 px.
    const double maxWidth = maxTextWidth(m_diameter, m_lineWidth);
    QFont font = pixelFont(10, QFont::Bold);
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural > maxWidth && natural > 0)
        font.setPixelSize(std::max(6, int(std::floor(10 * maxWidth / natural))));
    painter.setFont(font);
    painter.setPen(primary);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(maxWidth));
    painter.drawText(ring, Qt::AlignCenter, shown);
}

// --- the cell's model

CompactCellModel compactCellModel(const CardData &card, const std::string &numberText)
{
    CompactCellModel model;
    const auto itemColor = colorFromString(card.color);
    const AdaptiveColor primary = systemColor(SystemColor::primary);
    if (card.icon) {
        model.symbolKind = CompactCellModel::Symbol::symbol;
        model.symbol = *card.icon;
        // An icon's colour falls back to the item's colour, then to blue. An emoji is used only
        // when there is no icon.
        model.symbolColor =
            colorFromString(card.iconColor).value_or(itemColor.value_or(systemColor(SystemColor::blue)));
    } else if (card.emoji) {
        model.symbolKind = CompactCellModel::Symbol::emoji;
        model.symbol = *card.emoji;
        model.symbolColor = primary;
    }
    model.title = card.title;
    // The default value colour; a message keeps it, while other kinds replace it with the item's
    // colour.
    model.valueColor = primary;

    using Value = CompactCellModel::Value;
    switch (card.value.type()) {
    case CardValueType::text:
        model.valueKind = Value::text;
        model.valueText = card.value.get<CardValueType::text>();
        model.valueColor = itemColor.value_or(primary);
        break;
    case CardValueType::number:
        model.valueKind = Value::number;
        model.valueText = numberText;
        model.valueColor = itemColor.value_or(primary);
        break;
    case CardValueType::gauge:
        model.valueKind = Value::gauge;
        model.gauge = card.value.get<CardValueType::gauge>();
        model.valueText = CompactGaugeView::valueText(model.gauge);
        model.valueColor = itemColor.value_or(primary);
        break;
    case CardValueType::metricDelta: {
        const auto &delta = card.value.get<CardValueType::metricDelta>();
        model.valueKind = Value::metricDelta;
        model.valueText = formatCompactValue(delta.current, delta.format);
        // An explicit delta wins; otherwise current minus previous; otherwise 0. For example,
        // current 120 and previous 100 give 20, an up arrow and the text for 20.
        const double change = delta.delta ? *delta.delta
            : delta.previous              ? delta.current - *delta.previous
                                          : 0.0;
        model.valueSymbol = change > 0 ? "arrow.up" : change < 0 ? "arrow.down" : "minus";
        model.changeText = formatCompactValue(std::abs(change), delta.format);
        // A zero change counts as rising and is coloured green, though its symbol is "minus".
        // invertColors swaps green and red.
        const bool rising = change >= 0;
        model.changeColor =
            systemColor(rising != delta.invertColors.value_or(false) ? SystemColor::green : SystemColor::red);
        break;
    }
    case CardValueType::status:
        model.valueKind = Value::status;
        model.valueText = statusText(card.value);
        model.valueSymbol = std::string(statusSymbolName(card.value));
        model.valueColor = statusColor(card.value);
        break;
    case CardValueType::message:
        model.valueKind = Value::message;
        model.valueText = card.value.get<CardValueType::message>();
        break;
    // Any other value type leaves the kind none, so only the symbol and title show.
    default:
        break;
    }
    return model;
}

CompactCellModel compactCellModel(const CardData &card)
{
    // formattedValue() is called only for a number; other kinds get an empty string they never
    // read.
    return compactCellModel(card,
                            card.value.type() == CardValueType::number ? card.formattedValue() : std::string());
}

// --- CompactCardItemView

void CompactCardItemView::setFlexibleHeight(bool flexible)
{
    if (flexible) {
        // Dropping the fixed height lets the cell shrink below kHeight but never grow past it.
        setMinimumHeight(0); // the layout's minimum: what the shown parts need
        setMaximumHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        setFixedHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

CompactCardItemView::CompactCardItemView(QWidget *parent)
    : CardItemView(parent)
{
    // A fixed height by default; setFlexibleHeight can relax it later.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(6);
    // The stretches before and after the widgets keep whichever ones are visible centred
    // vertically.
    column->addStretch(1);

    // Every possible widget is created here once; applyModel only hides and shows them, so setCard
    // never rebuilds the layout.
    m_symbol = new CellSymbolView(20, this);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_emoji = new CellTextLabel(22, QFont::Normal, 1, this);
    column->addWidget(m_emoji);
    m_title = new CellTextLabel(11, QFont::Medium, 1, this);
    column->addWidget(m_title);

    m_text = new CellTextLabel(15, QFont::Bold, 1, this);
    column->addWidget(m_text);
    m_number = new CellNumberView(this);
    column->addWidget(m_number);
    m_gauge = new CompactGaugeView(5, 50, this);
    column->addWidget(m_gauge, 0, Qt::AlignHCenter);

    m_delta = new QWidget(this);
    auto *deltaColumn = new QVBoxLayout(m_delta);
    deltaColumn->setContentsMargins(0, 0, 0, 0);
    deltaColumn->setSpacing(2);
    m_deltaCurrent = new CellTextLabel(18, QFont::Bold, 1, m_delta);
    deltaColumn->addWidget(m_deltaCurrent);
    auto *changeRow = new QHBoxLayout;
    changeRow->setSpacing(2);
    m_deltaSymbol = new CellSymbolView(9, m_delta);
    m_deltaChange = new CellTextLabel(11, QFont::DemiBold, 1, m_delta);
    changeRow->addWidget(m_deltaSymbol, 0, Qt::AlignVCenter);
    changeRow->addWidget(m_deltaChange, 0, Qt::AlignVCenter);
    deltaColumn->addLayout(changeRow);
    // The arrow and change text sit as a pair centred under the current value.
    deltaColumn->setAlignment(changeRow, Qt::AlignHCenter);
    column->addWidget(m_delta, 0, Qt::AlignHCenter);

    m_status = new QWidget(this);
    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(4);
    m_statusSymbol = new CellSymbolView(10, m_status);
    m_statusText = new CellTextLabel(12, QFont::DemiBold, 1, m_status);
    statusRow->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_statusText, 0, Qt::AlignVCenter);
    column->addWidget(m_status, 0, Qt::AlignHCenter);

    m_message = new CellTextLabel(12, QFont::Medium, 2, this);
    column->addWidget(m_message);

    column->addStretch(1);
    // The default model has no symbol and no value kind, so the cell starts with only an empty
    // title visible.
    applyModel();
}

CompactCardItemView::CompactCardItemView(const CardData &card, QWidget *parent)
    : CompactCardItemView(parent)
{
    // The delegating constructor builds all the widgets before setCard fills them.
    setCard(card);
}

void CompactCardItemView::setCard(const CardData &card)
{
    m_card = card;
    // The model is rebuilt from the whole card on every call; no part of the old model carries
    // over.
    m_model = compactCellModel(card);
    applyModel();
}

void CompactCardItemView::applyModel()
{
    using Value = CompactCellModel::Value;
    const CompactCellModel &m = m_model;
    const QString valueText = QString::fromStdString(m.valueText);

    m_symbol->setVisible(m.symbolKind == CompactCellModel::Symbol::symbol);
    m_emoji->setVisible(m.symbolKind == CompactCellModel::Symbol::emoji);
    // Hidden labels get empty text, so their size hints and tooltips do not reflect an old value.
    m_emoji->setText(m.symbolKind == CompactCellModel::Symbol::emoji ? QString::fromStdString(m.symbol)
                                                                     : QString());
    m_title->setText(QString::fromStdString(m.title));

    m_text->setVisible(m.valueKind == Value::text);
    m_text->setText(m.valueKind == Value::text ? valueText : QString());
    m_number->setVisible(m.valueKind == Value::number);
    // Only a number kind calls setNumberText, so the number widget keeps its last text while
    // hidden. A later number can then roll in from that old text.
    if (m.valueKind == Value::number)
        m_number->setNumberText(valueText);
    m_gauge->setVisible(m.valueKind == Value::gauge);
    m_delta->setVisible(m.valueKind == Value::metricDelta);
    m_deltaCurrent->setText(m.valueKind == Value::metricDelta ? valueText : QString());
    m_deltaChange->setText(QString::fromStdString(m.changeText));
    m_status->setVisible(m.valueKind == Value::status);
    m_statusText->setText(m.valueKind == Value::status ? valueText : QString());
    m_message->setVisible(m.valueKind == Value::message);
    m_message->setText(m.valueKind == Value::message ? valueText : QString());
    applyColors();
}

void CompactCardItemView::applyColors()
{
    const CompactCellModel &m = m_model;
    const AdaptiveColor primary = systemColor(SystemColor::primary);
    // Hidden symbol views get empty names; the change and status symbols below follow the same
    // rule.
    m_symbol->set(m.symbolKind == CompactCellModel::Symbol::symbol ? m.symbol : std::string(), m.symbolColor);
    m_emoji->setColor(primary);
    m_title->setColor(systemColor(SystemColor::secondary));
    m_text->setColor(m.valueColor);
    m_number->setColor(m.valueColor);
    // The gauge is updated even when hidden, with the model's default GaugeData for other kinds.
    m_gauge->setGauge(m.gauge, m.valueColor);
    m_deltaCurrent->setColor(primary);
    m_deltaSymbol->set(m.valueKind == CompactCellModel::Value::metricDelta ? m.valueSymbol : std::string(),
                       m.changeColor);
    m_deltaChange->setColor(m.changeColor);
    m_statusSymbol->set(m.valueKind == CompactCellModel::Value::status ? m.valueSymbol : std::string(),
                        m.valueColor);
    m_statusText->setColor(m.valueColor);
    m_message->setColor(primary);
}

void CompactCardItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    const QRectF shape(rect());
    // The fill has no outline; a 5 % tint of the primary colour keeps the tile faint in both
    // palettes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primary, 0.05));
    painter.drawRoundedRect(shape, 16, 16);
    // The border lies inside the shape's edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(primary, 0.06), 1));
    // Insetting by half the 1 px pen, with the radius reduced to match, keeps the stroke entirely
    // inside the filled shape.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 15.5, 15.5);
}

void CompactCardItemView::changeEvent(QEvent *event)
{
    // The base class handles the event first, then the cell repaints.
    CardItemView::changeEvent(event);
    // Every colour resolves at paint time; a new palette (light/dark switch) only repaints.
    if (event->type() == QEvent::PaletteChange)
        update();
}

} // namespace quillpane

#include "CompactCardItemView.moc"
