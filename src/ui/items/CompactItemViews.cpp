/*
 * Paints the small building blocks of the compact rows: the icon tile, the text pill, the rolling
 * value label and the progress bar. Each keeps the adaptive colour it was given and resolves it
 * against its own palette when it paints, or when the palette or style changes. RollingTextLabel
 * drives a 0-to-1 animation, and its paintEvent reads that value to slide the old and new texts.
 * It can also shrink its text to fit, which changes its size hints.
 */
#include "ui/items/CompactItemViews.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/WrappingLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace quillpane {

// --- IconTileView

IconTileView::IconTileView(int symbolPixels, QWidget *parent)
    : QWidget(parent)
    , m_symbolPixels(symbolPixels)
{
    setFixedSize(40, 40);
}

void IconTileView::setTile(const IconTileModel &tile)
{
    // An equal model skips the repaint, so rows can call this on every update.
    if (tile == m_tile)
        return;
    m_tile = tile;
    update();
}

void IconTileView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = resolvedColor(m_tile.color, *this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color, 0.25));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    // A symbol wins over an emoji. The symbol is centred in a square of the size given at
    // construction, so 17 pixels on the 40-pixel tile start 11.5 pixels in from each edge.
    if (!m_tile.symbol.empty()) {
        const double side = m_symbolPixels;
        SymbolCatalog::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                             m_tile.symbol, color);
    } else if (!m_tile.emoji.empty()) {
        painter.setFont(pixelFont(20, QFont::Normal, font()));
        // The emoji is drawn in the window text colour, not in the tile colour.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(m_tile.emoji));
    }
}

// --- PillLabel

PillLabel::PillLabel(QWidget *parent)
    : QWidget(parent)
    , m_label(new WrappingLabel(13, QFont::DemiBold, this))
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(10, 5, 10, 5);
    box->addWidget(m_label);
    // A long value wraps inside the pill instead of widening the row; a short one stays whole.
    static_cast<WrappingLabel *>(m_label)->setMinimumWidthCap(kCompactKeptTextWidth);
    setLabelColor(m_label, resolvedColor(systemColor(SystemColor::primary), *this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PillLabel::setText(const std::string &text)
{
    m_label->setText(QString::fromStdString(text));
}

void PillLabel::setTextColor(const AdaptiveColor &color)
{
    // The adaptive colour is kept so changeEvent can resolve it again later.
    m_textColor = color;
    setLabelColor(m_label, resolvedColor(m_textColor, *this));
}

void PillLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primary, 0.06 / primary.alphaF()));
    // A radius of half the height turns both ends into full semicircles.
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void PillLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label holds an already resolved QColor, so after a palette or style change it must be
    // resolved again from the kept adaptive colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        setLabelColor(m_label, resolvedColor(m_textColor, *this));
}

// --- RollingTextLabel

RollingTextLabel::RollingTextLabel(QWidget *parent)
    : QLabel(parent)
    , m_roll(new QVariantAnimation(this))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_roll->setDuration(300);
    m_roll->setEasingCurve(QEasingCurve::OutCubic);
    m_roll->setStartValue(0.0);
    m_roll->setEndValue(1.0);
    // Each animation step stores the 0-to-1 progress and repaints; paintEvent places both texts
    // from that value.
    connect(m_roll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    // Once the roll ends, the widened minimum is dropped so the label can size itself to its new
    // text again.
    connect(m_roll, &QVariantAnimation::finished, this, [this] { setMinimumWidth(0); });
}

void RollingTextLabel::setRollingText(const QString &text, bool upwards)
{
    if (text == this->text())
        return;
    // A label that is hidden, or that had no text, takes the new text without a roll.
    const bool shown = isVisible() && !this->text().isEmpty();
    m_previous = this->text();
    setText(text);
    if (!shown)
        return;
    m_upwards = upwards;
    m_progress = 0;
    // Room for the outgoing text while it rolls away; a label that shrinks its text has it.
    if (m_minimumScale >= 1)
        setMinimumWidth(
            std::max(fontMetrics().horizontalAdvance(m_previous), fontMetrics().horizontalAdvance(text)) +
            contentsMargins().left() + contentsMargins().right());
    // Stopping first restarts a roll that is already under way from 0, with the most recently
    // replaced text as the outgoing one.
    m_roll->stop();
    m_roll->start();
}

bool RollingTextLabel::isRolling() const
{
    return m_roll->state() == QAbstractAnimation::Running;
}

void RollingTextLabel::setShrinksToFit(double minimumScale)
{
    m_minimumScale = minimumScale;
    updateGeometry();
    update();
}

FittedLine RollingTextLabel::fitted(const QString &value, int width) const
{
    if (m_minimumScale >= 1)
        return { font(), value, false };
    const QMargins margins = contentsMargins();
    // A width of -1 means the label's current width; the margins come off before the text is
    // fitted.
    const int room = (width < 0 ? this->width() : width) - margins.left() - margins.right();
    return fitOneLine(value, font(), room, m_minimumScale);
}

QSize RollingTextLabel::minimumSizeHint() const
{
    if (m_minimumScale >= 1)
        return QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // When shrinking, the label insists only on its margins, so a layout may narrow it and the
    // text is drawn smaller instead.
    return { margins.left() + margins.right(), QLabel::minimumSizeHint().height() };
}

bool RollingTextLabel::hasHeightForWidth() const
{
    return m_minimumScale < 1 || QLabel::hasHeightForWidth();
}

int RollingTextLabel::heightForWidth(int width) const
{
    if (m_minimumScale >= 1)
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    // The height is that of one line in the font fitted to the given width, plus the margins, so a
    // narrower label is also a lower one.
    return QFontMetrics(fitted(text(), width).font).height() + margins.top() + margins.bottom();
}

void RollingTextLabel::paintEvent(QPaintEvent *event)
{
    // Outside a roll and without shrinking, QLabel paints as usual.
    if (m_progress >= 1.0 && m_minimumScale >= 1) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The clip hides the parts of both texts that have slid past the edges.
    painter.setClipRect(rect());
    painter.setPen(palette().color(foregroundRole()));
    const double travel = height() * (m_upwards ? -1 : 1);
    const QRectF box = contentsRect();
    const auto draw = [&](double shift, const QString &value) {
        const FittedLine line = fitted(value);
        painter.setFont(line.font);
        painter.drawText(box.translated(0, shift), int(alignment()) | Qt::TextSingleLine, line.text);
    };
    if (m_progress >= 1.0) {
        draw(0, text());
        return;
    }
    painter.setOpacity(1 - m_progress);
    draw(travel * m_progress, m_previous);
    painter.setOpacity(m_progress);
    // Worked: with a height of 30, rolling upwards at progress 0.5, the old text sits 15 up and
    // the new one 15 down, each at half opacity; at 1 the new one is in place.
    draw(travel * (m_progress - 1), text());
}

// --- ProgressBarView

ProgressBarView::ProgressBarView(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBarView::setFill(bool hasFill, double fraction, const AdaptiveColor &color)
{
    m_hasFill = hasFill;
    m_fraction = fraction;
    m_color = color;
    update();
}

void ProgressBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolvedColor(systemColor(SystemColor::separator), *this));
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
    // Without a fill, or with a fraction of zero or less, only the track shows.
    if (!m_hasFill || m_fraction <= 0)
        return;
    const QColor color = resolvedColor(m_color, *this);
    const QRectF fill(0, 0, width() * m_fraction, height());
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, withAlpha(color, 0.8));
    painter.setBrush(gradient);
    // The horizontal radius is at most half the fill's width, so a short fill keeps a valid
    // rounded shape: 0.02 of 200 pixels gives a fill 4 wide with radius 2.
    const double radius = std::min(5.0, fill.width() / 2);
    painter.drawRoundedRect(fill, radius, 5);
}

} // namespace quillpane
