/*
 * Shows a log card. LogCardItemView turns the card into a LogItemModel, fills the header, count
 * badge and caption, and then either hands the model's address to LogBox or shows the empty state.
 * LogBox is a scroll area that paints every line itself. It measures row heights for a row width
 * and caches the heights and row tops per width. Once per box width it decides whether a scroll
 * bar takes room from the rows, and it paints only the rows that reach into the viewport. A line
 * is either a one-line monospaced row with timestamp, level symbol and message, or, in a
 * conversation, a tinted card with avatars, tag and timestamp above the message. rowHeight and
 * paintRow must measure the same way, or rows overlap or leave gaps.
 */
#include "ui/items/LogCardItemView.h"

#include "ui/items/CapsuleBadge.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/PaintedBody.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ThinScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace quillpane {

namespace {

// Inset of the rows from the box edges, on every side.
constexpr int kPadding = 8;
// Vertical gap between rows, added after each row's height when the tops are laid out.
constexpr int kSpacing = 2;
// Avatar diameter. In a conversation row it also sets the least height of the top line when a
// sender or receiver is present.
constexpr int kBadge = 22;

struct LogFonts
{
    QFont timestamp = fixedPitchFont(10, QFont::Medium);
    QFont smallTimestamp = fixedPitchFont(9, QFont::Medium);
    QFont monoMessage = fixedPitchFont(11, QFont::Normal);
    QFont message = pixelFont(11, QFont::Normal);
    QFont tag = fixedPitchFont(9, QFont::Bold);
    QFont initials = pixelFont(9, QFont::Bold);
};

// Built once, on the first call, and shared, so measuring and painting use the same fonts.
const LogFonts &fonts()
{
    static const LogFonts f;
    return f;
}

} // namespace

LogBox::LogBox(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_bar(new ThinScrollBar(Qt::Vertical, this))
{
    setFrameShape(QFrame::NoFrame);
    // The visible bar lies over the box's trailing edge, inside its outline; the area's own
    // bar, hidden, keeps the position.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar and the thin bar follow each other both ways. QScrollBar emits
    // valueChanged only on a real change, so the pair does not loop.
    QScrollBar *position = verticalScrollBar();
    connect(position, &QScrollBar::rangeChanged, m_bar, &QScrollBar::setRange);
    connect(position, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, position, &QScrollBar::setValue);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The height depends on the width through wrapped messages, so the layout must ask
    // heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LogBox::setModel(const LogItemModel *model)
{
    m_model = model;
    // -1 matches no width, so both caches are rebuilt at the next measure. Without this, a new
    // model at the same width would reuse the old heights.
    m_heightsWidth = -1;
    m_decidedFor = -1;
    // The size hint, the scroll range and the picture all depend on the model.
    updateGeometry();
    updateScrollRange();
    viewport()->update();
    update();
}

int LogBox::rowHeight(const LogLineModel &line, int width) const
{
    const LogFonts &f = fonts();
    // Plain row: a timestamp column at least 60 wide plus a 6 gap, then 14 for the level symbol
    // plus 6. The message wraps in what is left. These widths must match paintRow.
    if (!m_model->conversation) {
        int left = 0;
        if (line.timestamp)
            left +=
                std::max(60, ItemCanvas::textWidth(QString::fromStdString(*line.timestamp), f.timestamp)) + 6;
        left += 14 + 6;
        const int lines = int(ItemCanvas::lines(QString::fromStdString(line.message), f.monoMessage,
                                                std::max(1, width - left), 3)
                                  .size());
        const int stamp = line.timestamp ? ItemCanvas::linesHeight(1, f.timestamp) : 0;
        // Example: a three-line message beside a one-line stamp is sized by the message, plus 4.
        return std::max(stamp, ItemCanvas::linesHeight(lines, f.monoMessage)) + 4;
    }
    // Conversation row: 4 above; a top line as tall as the tag, the stamp or an avatar; 4; the
    // message wrapped in the width less 8 for the two side insets of 4; and 4 below.
    int top = std::max(ItemCanvas::linesHeight(1, f.tag), ItemCanvas::linesHeight(1, f.smallTimestamp));
    if (line.from || line.to)
        top = std::max(top, kBadge);
    const int lines = int(
        ItemCanvas::lines(QString::fromStdString(line.message), f.message, std::max(1, width - 8), 3).size());
    return 4 + top + 4 + ItemCanvas::linesHeight(lines, f.message) + 4;
}

const std::vector<int> &LogBox::rowHeights(int rowWidth) const
{
    // Cached per row width. With no model, the cache is returned unchanged. A rebuild also fills
    // m_tops, which contentHeight and paintEvent read after calling this.
    if (rowWidth == m_heightsWidth || !m_model)
        return m_heights;
    m_heights.clear();
    m_tops.clear();
    m_heights.reserve(m_model->lines.size());
    m_tops.reserve(m_model->lines.size());
    // Each top adds the height above plus kSpacing: heights 20 and 30 give tops 0 and 22.
    int top = 0;
    for (const LogLineModel &line : m_model->lines) {
        m_tops.push_back(top);
        m_heights.push_back(rowHeight(line, rowWidth));
        top += m_heights.back() + kSpacing;
    }
    m_heightsWidth = rowWidth;
    return m_heights;
}

int LogBox::rowWidthFor(int boxWidth) const
{
    // Decided once per box width; setModel clears the decision.
    if (boxWidth == m_decidedFor)
        return m_decidedRowWidth;
    // Laid out for the full width, the entries either fit the box or overflow it: then the
    // scroll bar takes its room from the rows. Measuring stops as soon as they overflow.
    const int full = std::max(1, boxWidth - 2 * kPadding);
    int content = 2 * kPadding;
    bool overflows = false;
    // Starts with both paddings and adds spacing only between rows. The loop stops at the first
    // overflow, so a long log measures only enough rows to pass kMaxHeight.
    for (std::size_t i = 0; m_model && i < m_model->lines.size() && !overflows; ++i) {
        content += rowHeight(m_model->lines[i], full) + (i > 0 ? kSpacing : 0);
        overflows = content > kMaxHeight;
    }
    m_decidedFor = boxWidth;
    // With a bar, the rows give up its thickness but never go below 1. The heights are then
    // measured at this narrower width, where messages may wrap to more lines.
    m_decidedRowWidth = overflows ? std::max(1, full - ThinScrollBar::kThickness) : full;
    return m_decidedRowWidth;
}

int LogBox::contentHeight(int width) const
{
    // No lines give 0, so an empty box asks for no height.
    if (!m_model || m_model->lines.empty())
        return 0;
    const auto &heights = rowHeights(rowWidthFor(width));
    // The last top, plus the last height, plus both paddings: tops 0 and 22 with a last height of
    // 30 give 52 + 16 = 68.
    return m_tops.back() + heights.back() + 2 * kPadding;
}

int LogBox::heightForWidth(int width) const
{
    // Above kMaxHeight the box stops growing and scrolls instead.
    return std::min(contentHeight(width), kMaxHeight);
}

QSize LogBox::sizeHint() const
{
    // Before the box has a width, 240 is used.
    const int width = this->width() > 0 ? this->width() : 240;
    return { width, heightForWidth(width) };
}

QSize LogBox::minimumSizeHint() const
{
    // No width is asked for, but the height must still hold the content up to kMaxHeight.
    return { 0, heightForWidth(std::max(1, width())) };
}

void LogBox::updateScrollRange()
{
    // The range runs to the content height less the visible height. The thin bar copies the steps,
    // shows only when there is something to scroll, and sits 2 in from the right edge and 4 from
    // the top and bottom.
    const int content = contentHeight(width());
    verticalScrollBar()->setPageStep(std::max(1, height()));
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content - height()));
    m_bar->setPageStep(verticalScrollBar()->pageStep());
    m_bar->setSingleStep(20);
    m_bar->setVisible(verticalScrollBar()->maximum() > 0);
    m_bar->setGeometry(width() - ThinScrollBar::kThickness - 2, 4, ThinScrollBar::kThickness,
                       std::max(0, height() - 8));
}

void LogBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes both the content height and the page.
    updateScrollRange();
}

void LogBox::scrollContentsBy(int, int)
{
    // Rows are painted from the bar's value, so a scroll only needs a repaint; no pixels are
    // moved.
    viewport()->update();
}

void LogBox::paintEvent(QPaintEvent *)
{
    // The box under the viewport: its fill and its 1-point outline inside the edge.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    ItemCanvas canvas(*this, width(), &painter);
    const QRectF box(0, 0, viewport()->width(), viewport()->height());
    // The background is painted even with no model, at half the opacity of the text background.
    canvas.fill(box, 8, canvas.color(systemColor(SystemColor::textBackground), 0.5));
    if (!m_model)
        return;
    const int rowWidth = rowWidthFor(width());
    const auto &heights = rowHeights(rowWidth);
    const int offset = verticalScrollBar()->value();
    // Only the rows in view: the first found by binary search.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), offset - kPadding);
    // upper_bound finds the first row that starts below the viewport top. The row before it may
    // hang over the top and still show. Example: tops 0, 30 and 60 with offset 40 give the key 32,
    // so painting starts at row 1, drawn at y = -2.
    std::size_t r = after == m_tops.begin() ? 0 : std::size_t(after - m_tops.begin() - 1);
    // Stops at the first row whose top lies below the viewport.
    for (; r < heights.size() && kPadding + m_tops[r] - offset < viewport()->height(); ++r)
        paintRow(painter, m_model->lines[r],
                 QRect(kPadding, kPadding + m_tops[r] - offset, rowWidth, heights[r]));
    // The outline is drawn after the rows, so no row paints over it.
    canvas.stroke(box, 8, canvas.color(systemColor(SystemColor::primary), 0.08));
}

void LogBox::paintRow(QPainter &painter, const LogLineModel &line, const QRect &row) const
{
    const LogFonts &f = fonts();
    ItemCanvas canvas(*this, row.width(), &painter, viewport()->rect());
    const QColor tertiary = canvas.color(systemColor(SystemColor::tertiary));
    if (!m_model->conversation) {
        int x = row.left();
        const int top = row.top() + 2;
        // The symbol and the first text line are centred on the height of one message line.
        const int firstLine = ItemCanvas::linesHeight(1, f.monoMessage);
        if (line.timestamp) {
            const QString stamp = QString::fromStdString(*line.timestamp);
            const int width = std::max(60, ItemCanvas::textWidth(stamp, f.timestamp));
            canvas.drawLine(stamp, f.timestamp, tertiary, QRect(x, top, width, firstLine));
            x += width + 6;
        }
        // A 9-point symbol in the 14-wide slot, moved 2.5 in to centre it.
        canvas.symbol(QRectF(x + 2.5, top + (firstLine - 9) / 2.0, 9, 9), line.levelSymbol,
                      canvas.color(line.levelColor));
        // Same widths as rowHeight, so the message wraps the same way it was measured.
        x += 14 + 6;
        const QStringList lines = ItemCanvas::lines(QString::fromStdString(line.message), f.monoMessage,
                                                    std::max(1, row.right() + 1 - x), 3);
        canvas.drawLines(
            lines, f.monoMessage, canvas.color(line.messageColor),
            QRect(x, top, row.right() + 1 - x, ItemCanvas::linesHeight(int(lines.size()), f.monoMessage)));
        return;
    }
    // A conversation row sits on a faint tinted card, with its content inset by 4.
    canvas.fill(row, 6, canvas.color(systemColor(SystemColor::primary), 0.03));
    const QRect inner = row.adjusted(4, 4, -4, -4);
    int top = std::max(ItemCanvas::linesHeight(1, f.tag), ItemCanvas::linesHeight(1, f.smallTimestamp));
    if (line.from || line.to)
        top = std::max(top, kBadge);
    // The avatars and the arrow are centred on the middle of the top line.
    const int mid = inner.top() + top / 2;
    int x = inner.left();
    const auto badge = [&](const AvatarBadge &avatar) {
        const QColor color = canvas.color(avatar.color);
        // A circle at 20 % of the avatar colour, with the initials in full colour; then x moves
        // past it and a 6 gap.
        canvas.fillCircle(QPointF(x + kBadge / 2.0, mid), kBadge, withAlpha(color, 0.2));
        canvas.drawLine(QString::fromStdString(avatar.initials), f.initials, color,
                        QRect(x, mid - kBadge / 2, kBadge, kBadge), Qt::AlignHCenter);
        x += kBadge + 6;
    };
    if (line.from)
        badge(*line.from);
    // The arrow comes only with a receiver: a sender alone draws one avatar, and a receiver alone
    // draws the arrow, then its avatar.
    if (line.to) {
        canvas.symbol(QRectF(x, mid - 4, 8, 8), "arrow.right", tertiary);
        x += 8 + 6;
        badge(*line.to);
    }
    int right = inner.right() + 1;
    if (line.timestamp) {
        const QString stamp = QString::fromStdString(*line.timestamp);
        // The timestamp is placed against the right edge and clipped to the room left after the
        // avatars. The tag takes what remains between them.
        const int width = std::min(ItemCanvas::textWidth(stamp, f.smallTimestamp), std::max(0, right - x));
        canvas.drawLine(stamp, f.smallTimestamp, tertiary, QRect(right - width, inner.top(), width, top));
        right -= width + 6;
    }
    if (line.tag)
        canvas.drawLine(QString::fromStdString(*line.tag), f.tag, canvas.color(line.tagColor),
                        QRect(x, inner.top(), std::max(0, right - x), top));
    // The message uses the full inner width under the top line, as rowHeight measures it.
    const QStringList lines =
        ItemCanvas::lines(QString::fromStdString(line.message), f.message, inner.width(), 3);
    canvas.drawLines(lines, f.message, canvas.color(line.messageColor),
                     QRect(inner.left(), inner.top() + top + 4, inner.width(),
                           ItemCanvas::linesHeight(int(lines.size()), f.message)));
}

namespace {

EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "doc.text";
    look.fillTone = systemColor(SystemColor::textBackground);
    look.fillOpacity = 0.5;
    look.verticalPadding = 24;
    return look;
}

} // namespace

LogCardItemView::LogCardItemView(QWidget *parent)
    : ItemColumnView(parent)
    , m_count(new CapsuleBadge(CapsuleLook {}, this))
    , m_box(new LogBox(this))
    , m_empty(new ItemEmptyState(emptyLook(), "No log entries", this))
{
    // The count badge goes at the trailing end of the header. The box and the empty state are both
    // added, and setCard shows only one of them.
    headerRow()->addTrailing(m_count);
    addPart(m_box);
    addPart(m_empty);
}

void LogCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = logItemModel(card);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    // The count exists only when there are entries, so the badge hides for an empty log.
    m_count->setVisible(m_model.count.has_value());
    m_count->setText(m_model.count.value_or(std::string()));
    const bool empty = m_model.lines.empty();
    m_box->setVisible(!empty);
    m_empty->setVisible(empty);
    // Passes the address of this view's own model, which lives as long as the box. It is called
    // after m_model is replaced, so the box drops the caches measured for the old lines.
    m_box->setModel(&m_model);
}

} // namespace quillpane
