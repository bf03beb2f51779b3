/*
 * Gives painted bodies one layout routine with three uses. A subclass's lay() receives an
 * ItemCanvas: with no painter it only measures, optionally recording hit rectangles, and with a
 * painter it also paints the exposed area. PaintedBody calls lay from heightForWidth (measuring,
 * cached for one width), from hitAt and hitRect (measuring with a hit list at the current width)
 * and from paintEvent. relayout clears the cache whenever what the body shows changes.
 */
#include "ui/items/PaintedBody.h"

#include "ui/items/TextLines.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/widgets/DisplayText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillpane {

// --- ItemCanvas

ItemCanvas::ItemCanvas(const QWidget &widget, int width, QPainter *painter, QRect exposed)
    : m_widget(widget)
    , m_width(std::max(0, width))
    , m_painter(painter)
    , m_exposed(exposed)
{
}

// False with no painter, so measuring passes skip drawing work. QRect's bottom() is inclusive,
// hence the + 1: with an exposed top of 0 and height of 100, a band at top 100 is skipped and one
// at top 90 with height 10 is shown.
bool ItemCanvas::shows(int top, int height) const
{
    return m_painter && top < m_exposed.bottom() + 1 && top + height > m_exposed.top();
}

QColor ItemCanvas::color(const AdaptiveColor &color, double alpha) const
{
    return withAlpha(resolvedColor(color, m_widget), alpha);
}

// Only a canvas given a list through setHits records anything, so paint and height passes pay
// nothing for hits.
void ItemCanvas::hit(const QRect &rect, int index)
{
    if (m_hits)
        m_hits->emplace_back(rect, index);
}

QStringList ItemCanvas::lines(const QString &text, const QFont &font, int width, int maxLines)
{
    // The bound scales with the line limit: 3 lines allow at most 1536 characters, or fewer if
    // kMaxCharacters is smaller.
    const int limit = maxLines > 0 ? maxLines : DisplayText::kMaxLines;
    // A line holds a few hundred characters at most: a huge text is cut before it is laid out.
    const QString bounded =
        DisplayText::bounded(text, std::min(DisplayText::kMaxCharacters, limit * 512), limit);
    // The common short text fits one line: no layout needed.
    if (!bounded.contains(QLatin1Char('\n')) && QFontMetrics(font).horizontalAdvance(bounded) <= width)
        return { bounded };
    return shownTextLines(bounded, font, width, limit);
}

int ItemCanvas::linesHeight(int lines, const QFont &font)
{
    // Zero or negative counts still reserve one line, so an empty text keeps its row.
    return std::max(1, lines) * QFontMetrics(font).lineSpacing();
}

int ItemCanvas::textWidth(const QString &text, const QFont &font)
{
    // Rounded up so boxes sized from it never clip the text by a fraction of a pixel.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(DisplayText::bounded(text, 512, 1))));
}

void ItemCanvas::drawLines(const QStringList &lines, const QFont &font, const QColor &color, const QRect &box,
                           Qt::Alignment alignment, bool struckOut)
{
    if (!m_painter)
        return;
    QFont f = font;
    // Strike-out is set on a copy, so the caller's font is left unchanged.
    f.setStrikeOut(struckOut);
    m_painter->setFont(f);
    m_painter->setPen(color);
    const int spacing = QFontMetrics(font).lineSpacing();
    int y = box.top();
    for (const QString &line : lines) {
        // Each line gets its own row one lineSpacing tall, and TextSingleLine keeps a row from
        // wrapping again.
        m_painter->drawText(QRect(box.left(), y, box.width(), spacing),
                            int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), line);
        y += spacing;
    }
}

void ItemCanvas::drawLine(const QString &text, const QFont &font, const QColor &color, const QRect &box,
                          Qt::Alignment alignment)
{
    if (!m_painter)
        return;
    m_painter->setFont(font);
    m_painter->setPen(color);
    // The text is bounded before eliding, so a huge text is never measured whole; a negative box
    // width elides to nothing.
    const QString shown = QFontMetrics(font).elidedText(DisplayText::bounded(text, 1024, 1), Qt::ElideRight,
                                                        std::max(0, box.width()));
    m_painter->drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

void ItemCanvas::symbol(const QRectF &square, const std::string &name, const QColor &color)
{
    if (m_painter)
        SymbolCatalog::paint(*m_painter, square, name, color);
}

void ItemCanvas::fill(const QRectF &rect, double radius, const QColor &color)
{
    // Empty or inverted rectangles draw nothing; the radius cap turns a large radius into a
    // capsule.
    if (!m_painter || rect.width() <= 0 || rect.height() <= 0)
        return;
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(color);
    const double r = std::min({ radius, rect.width() / 2, rect.height() / 2 });
    m_painter->drawRoundedRect(rect, r, r);
}

void ItemCanvas::stroke(const QRectF &rect, double radius, const QColor &color, double lineWidth)
{
    if (!m_painter)
        return;
    const double half = lineWidth / 2;
    // The pen is centred on its path, so insetting by half the line width keeps the stroke inside
    // `rect`. The radius shrinks by the same amount to keep the corners concentric: a width of 1
    // and a radius of 6 give 5.5.
    const QRectF inside = rect.adjusted(half, half, -half, -half);
    m_painter->setPen(QPen(color, lineWidth));
    m_painter->setBrush(Qt::NoBrush);
    const double r = std::max(0.0, radius - half);
    m_painter->drawRoundedRect(inside, r, r);
}

void ItemCanvas::fillCircle(const QPointF &centre, double diameter, const QColor &color)
{
    if (!m_painter)
        return;
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(color);
    m_painter->drawEllipse(centre, diameter / 2, diameter / 2);
}

void ItemCanvas::slimBar(const QRectF &rect, double radius, const QColor &track, const QColor &color,
                         double endAlpha, double fraction)
{
    if (!m_painter)
        return;
    // The track is always painted full, even when the filled part turns out empty.
    fill(rect, radius, track);
    // The fraction is clamped to 0...1, and NaN fails the test and counts as 0: a width of 100 and
    // 0.3 give a 30-wide fill.
    const double f = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
    const QRectF part(rect.left(), rect.top(), rect.width() * f, rect.height());
    if (part.width() <= 0)
        return;
    QLinearGradient gradient(part.topLeft(), part.topRight());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, withAlpha(color, endAlpha));
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(gradient);
    const double r = std::min({ radius, part.width() / 2, part.height() / 2 });
    m_painter->drawRoundedRect(part, r, r);
}

QSize ItemCanvas::capsuleSize(const QString &text, const QFont &font, int padX, int padY)
{
    return { textWidth(text, font) + 2 * padX, QFontMetrics(font).height() + 2 * padY };
}

QSize ItemCanvas::capsule(const QPoint &topLeft, const QString &text, const QFont &font,
                          const QColor &textColor, const QColor &fillColor, int padX, int padY)
{
    // The size is returned even without a painter, so measuring passes can advance by exactly what
    // painting will use.
    const QSize size = capsuleSize(text, font, padX, padY);
    if (m_painter) {
        const QRect box(topLeft, size);
        // A radius of half the height rounds the ends fully.
        fill(box, size.height() / 2.0, fillColor);
        drawLine(text, font, textColor, box.adjusted(padX, padY, -padX, -padY));
    }
    return size;
}

// --- PaintedBody

PaintedBody::PaintedBody(QWidget *parent)
    : QWidget(parent)
{
    // Height-for-width lets layouts ask this body for its height at each width they try.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PaintedBody::heightForWidth(int width) const
{
    // Only one width is cached; the members are mutable because this is a const override. The
    // canvas has no painter, so lay only measures.
    if (width != m_cachedWidth) {
        ItemCanvas canvas(*this, width);
        m_cachedHeight = lay(canvas);
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize PaintedBody::sizeHint() const
{
    // Before the widget has a width, 240 stands in as the width to measure at.
    const int width = this->width() > 0 ? this->width() : 240;
    return { width, heightForWidth(width) };
}

QSize PaintedBody::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout shrink the body; the height comes from the current
    // width, taken as at least 1.
    return { 0, heightForWidth(std::max(1, width())) };
}

void PaintedBody::relayout()
{
    // -1 matches no width, so the next heightForWidth lays out again; updateGeometry then makes
    // the layout ask for it.
    m_cachedWidth = -1;
    updateGeometry();
    update();
}

int PaintedBody::hitAt(const QPoint &pos) const
{
    std::vector<std::pair<QRect, int>> hits;
    ItemCanvas canvas(*this, width());
    canvas.setHits(&hits);
    // Hits are rebuilt by a fresh measuring pass at the current width on every call, so they
    // always match what was last painted at that width. The first rectangle in recording order
    // that contains the point wins.
    lay(canvas);
    for (const auto &[rect, index] : hits)
        if (rect.contains(pos))
            return index;
    return -1;
}

QRect PaintedBody::hitRect(int index) const
{
    std::vector<std::pair<QRect, int>> hits;
    ItemCanvas canvas(*this, width());
    canvas.setHits(&hits);
    // The first rectangle recorded for the index is returned.
    lay(canvas);
    for (const auto &[rect, i] : hits)
        if (i == index)
            return rect;
    return {};
}

void PaintedBody::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The event's rectangle becomes the exposed area, so lay can skip rows outside it through
    // shows().
    ItemCanvas canvas(*this, width(), &painter, event->rect());
    lay(canvas);
}

void PaintedBody::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Font and style changes alter text metrics and therefore the height; palette changes only
    // alter colours, so a repaint is enough.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
}

} // namespace quillpane
