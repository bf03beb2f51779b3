/*
 * Draws the collapsed notch strip and provides the shape, mask and palette the notch windows
 * share. setChips stores a new chip list and schedules a repaint only when it differs. paintEvent
 * then fills the black notch shape and lays out the chips from that list, the widget's width and
 * the notch width alone. The first half goes on the left and the rest is pushed against the right
 * end, each half clipped to the space beside the notch.
 */
#include "ui/surfaces/NotchCollapsedView.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/ThemeManager.h"
#include "ui/style/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace quillpane {

namespace {

constexpr int kChipSpacing = 8;
constexpr int kOuterPadding = 12;
constexpr int kInnerPadding = 6;
constexpr int kIconSize = 9;
constexpr int kIconGap = 4;

// Width of one chip in `font`.
qreal chipWidth(const NotchChip &chip, const QFontMetricsF &metrics)
{
    qreal width = metrics.horizontalAdvance(QString::fromStdString(chip.value));
    if (chip.icon)
        width += kIconSize + kIconGap;
    return width;
}

} // namespace

// Traced top-left, top-right, then down the right side. Each bottom corner is a quadratic curve
// whose control point is the corner itself, starting and ending bottomRadius away from it.
QPainterPath notchShape(const QRectF &bounds, qreal bottomRadius)
{
    QPainterPath shape;
    shape.moveTo(bounds.topLeft());
    shape.lineTo(bounds.topRight());
    shape.lineTo(bounds.right(), bounds.bottom() - bottomRadius);
    shape.quadTo(bounds.bottomRight(), QPointF(bounds.right() - bottomRadius, bounds.bottom()));
    shape.lineTo(bounds.left() + bottomRadius, bounds.bottom());
    shape.quadTo(bounds.bottomLeft(), QPointF(bounds.left(), bounds.bottom() - bottomRadius));
    shape.closeSubpath();
    return shape;
}

QRegion notchMask(const QSize &size, qreal bottomRadius)
{
    // The curves are flattened and rounded to whole pixels, so the mask's corners are stepped
    // rather than antialiased.
    return QRegion(notchShape(QRectF(QPointF(0, 0), QSizeF(size)), bottomRadius).toFillPolygon().toPolygon());
}

QPalette notchPalette()
{
    // Starts from the dark scheme, then forces the backgrounds to black and the text roles to
    // white.
    QPalette palette = paletteFor(ColorScheme::dark);
    for (const auto role : { QPalette::Window, QPalette::Base })
        palette.setColor(role, Qt::black);
    for (const auto role : { QPalette::WindowText, QPalette::Text })
        palette.setColor(role, Qt::white);
    return palette;
}

NotchCollapsedView::NotchCollapsedView(double notchWidth, QWidget *parent)
    : QWidget(parent)
    , m_notchWidth(notchWidth)
{
    // Leaves pixels outside the painted shape transparent where a compositor exists.
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(notchPalette());
}

void NotchCollapsedView::setChips(std::vector<NotchChip> chips)
{
    // An equal list causes no repaint.
    if (chips == m_chips)
        return;
    m_chips = std::move(chips);
    update();
}

void NotchCollapsedView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(notchShape(bounds, kBottomRadius), Qt::black);

    const QFont font = pixelFont(11, QFont::Medium);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Five chips put three on the left and two on the right.
    const std::size_t left = leftChipCount(m_chips.size());
    // Each side has what the notch leaves of the strip; longer chips are cut at its edge.
    const qreal side = (bounds.width() - m_notchWidth) / 2;
    const auto drawSide = [&](std::size_t from, std::size_t to, qreal start, qreal end) {
        painter.save();
        // Clamped to zero width, so a side with no room clips everything rather than forming an
        // inverted rectangle.
        painter.setClipRect(QRectF(start, 0, std::max<qreal>(0, end - start), bounds.height()));
        qreal x = start;
        for (std::size_t i = from; i < to; ++i) {
            const NotchChip &chip = m_chips[i];
            const QColor colour = chipColor(chip);
            if (chip.icon) {
                SymbolCatalog::paint(painter,
                                     QRectF(x, (bounds.height() - kIconSize) / 2, kIconSize, kIconSize),
                                     *chip.icon, colour);
                x += kIconSize + kIconGap;
            }
            const QString text = QString::fromStdString(chip.value);
            painter.setPen(colour);
            // One extra pixel of width so the text rectangle does not cut off the last glyph.
            painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(text) + 1, bounds.height()),
                             Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            // Spacing follows every chip, including the last, which only matters inside the clip.
            x += metrics.horizontalAdvance(text) + kChipSpacing;
        }
        painter.restore();
    };
    // With a 400-wide strip and a 180 notch, side is 110 and the left group is clipped to x 12
    // through 104.
    drawSide(0, left, kOuterPadding, side - kInnerPadding);
    // The right group hugs the strip's right end.
    qreal rightWidth = 0;
    for (std::size_t i = left; i < m_chips.size(); ++i)
        rightWidth += chipWidth(m_chips[i], metrics) + (i > left ? kChipSpacing : 0);
    const qreal rightStart =
        std::max(bounds.width() - side + kInnerPadding, bounds.width() - kOuterPadding - rightWidth);
    drawSide(left, m_chips.size(), rightStart, bounds.width() - kOuterPadding);
}

} // namespace quillpane
