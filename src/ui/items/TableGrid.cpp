/*
 * Paints a whole table in one widget: an optional header band, the body rows and an overflow line.
 * Columns share the width through columnSpans, and a row's height is its tallest cell plus
 * vertical padding. rowHeights computes those heights and the row tops once per width and caches
 * them, so repeated paints at the same width skip measuring. The body uses the cached tops to find
 * the first exposed row by binary search and stops after the band's end. setModel drops the cache;
 * Sizes carries the fonts and padding for normal or compact density.
 */
#include "ui/items/TableGrid.h"

#include "ui/style/TextStyle.h"

#include <QFontMetrics>

#include <algorithm>

namespace quillpane {

struct TableGrid::Sizes
{
    QFont header;
    QFont text;
    QFont small; // symbols and badges
    int padY;
    int padX;

    // Compact density shrinks each font by 1 and halves the padding.
    explicit Sizes(bool compact)
        : header(pixelFont(compact ? 11 : 12, QFont::DemiBold))
        , text(pixelFont(compact ? 11 : 12, QFont::Normal))
        , small(pixelFont(compact ? 10 : 11, QFont::Medium))
        , padY(compact ? 4 : 8)
        , padX(compact ? 8 : 12)
    {
    }
};

namespace {

Qt::Alignment qtAlignment(CellAlignment alignment)
{
    switch (alignment) {
    case CellAlignment::center:
        return Qt::AlignHCenter;
    case CellAlignment::trailing:
        return Qt::AlignRight;
    case CellAlignment::leading:
        break;
    }
    return Qt::AlignLeft;
}

// The columns share the grid's width equally; the last takes what rounding leaves.
std::vector<std::pair<int, int>> columnSpans(int width, std::size_t count)
{
    std::vector<std::pair<int, int>> spans;
    // With no columns, the row is treated as having one column spanning the full width.
    const int n = int(std::max<std::size_t>(count, 1));
    for (int c = 0; c < n; ++c) {
        // Integer division sends the remainder to the last column: width 100 over 3 gives lefts 0,
        // 33, 66 and widths 33, 33, 34.
        const int left = width * c / n;
        spans.emplace_back(left, width * (c + 1) / n - left);
    }
    return spans;
}

} // namespace

void TableGrid::setModel(const TableItemModel *model)
{
    m_model = model;
    // -1 matches no real width, so the next rowHeights call measures again.
    m_heightsWidth = -1;
    relayout();
}

int TableGrid::cellHeight(const TableCellModel &cell, int contentWidth, const Sizes &sizes) const
{
    const QString text = QString::fromStdString(cell.text);
    // A badge never wraps and ignores any symbol: its height is the capsule's alone.
    if (cell.kind == TableCellModel::Kind::badge)
        return ItemCanvas::capsuleSize(text, sizes.small, 6, 2).height();
    int width = contentWidth;
    int height = 0;
    if (cell.symbol) {
        // A symbol takes its side plus 4 from the text's width and sets the cell's minimum height.
        width -= sizes.small.pixelSize() + 4;
        height = sizes.small.pixelSize();
    }
    const int lines = int(ItemCanvas::lines(text, sizes.text, std::max(1, width), 0).size());
    return std::max(height, ItemCanvas::linesHeight(lines, sizes.text));
}

const std::vector<int> &TableGrid::rowHeights(int width) const
{
    if (width == m_heightsWidth || !m_model)
        return m_heights;
    const Sizes sizes(m_model->compact);
    const auto spans = columnSpans(width, m_model->columns.size());
    m_heights.clear();
    m_tops.clear();
    m_heights.reserve(m_model->rows.size());
    int top = 0;
    for (const auto &row : m_model->rows) {
        int height = 0;
        // Cells past the column count are ignored, and a short row measures only the cells it has.
        for (std::size_t c = 0; c < row.size() && c < spans.size(); ++c)
            height = std::max(height, cellHeight(row[c], spans[c].second - 2 * sizes.padX, sizes));
        height += 2 * sizes.padY;
        // Tops are measured from the body's start, not from the top of the widget.
        m_tops.push_back(top);
        m_heights.push_back(height);
        top += height;
    }
    m_heightsWidth = width;
    return m_heights;
}

void TableGrid::paintCell(ItemCanvas &canvas, const TableCellModel &cell, const QRect &box,
                          CellAlignment alignment, const Sizes &sizes) const
{
    const QString text = QString::fromStdString(cell.text);
    const Qt::Alignment align = qtAlignment(alignment);
    const int symbolSide = cell.symbol ? sizes.small.pixelSize() : 0;
    const int gap = cell.symbol ? 4 : 0;
    if (cell.kind == TableCellModel::Kind::badge) {
        const QSize capsule = ItemCanvas::capsuleSize(text, sizes.small, 6, 2);
        // The pill shrinks to what the box leaves after the symbol, and symbol and pill are
        // aligned together as one group.
        const int width = std::min(box.width() - symbolSide - gap, capsule.width());
        const int used = symbolSide + gap + width;
        int x = box.left();
        if (align & Qt::AlignHCenter)
            x += (box.width() - used) / 2;
        else if (align & Qt::AlignRight)
            x += box.width() - used;
        const int y = box.top() + (box.height() - capsule.height()) / 2;
        if (cell.symbol)
            canvas.symbol(QRectF(x, box.top() + (box.height() - symbolSide) / 2.0, symbolSide, symbolSide),
                          *cell.symbol, canvas.color(cell.symbolColor));
        const QRect pill(x + symbolSide + gap, y, width, capsule.height());
        canvas.fill(pill, pill.height() / 2.0, canvas.color(cell.badgeFill, 0.15));
        canvas.drawLine(text, sizes.small, canvas.color(cell.textColor), pill.adjusted(6, 2, -6, -2));
        return;
    }
    const int textRoom = std::max(1, box.width() - symbolSide - gap);
    const QStringList lines = ItemCanvas::lines(text, sizes.text, textRoom, 0);
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = std::max(textWidth, ItemCanvas::textWidth(line, sizes.text));
    // The text block is as wide as its widest wrapped line, capped at the room, so centring and
    // right alignment place the actual text rather than the whole box.
    textWidth = std::min(textWidth, textRoom);
    const int used = symbolSide + gap + textWidth;
    int x = box.left();
    if (align & Qt::AlignHCenter)
        x += (box.width() - used) / 2;
    else if (align & Qt::AlignRight)
        x += box.width() - used;
    const int textHeight = ItemCanvas::linesHeight(int(lines.size()), sizes.text);
    if (cell.symbol)
        canvas.symbol(QRectF(x, box.top() + (box.height() - symbolSide) / 2.0, symbolSide, symbolSide),
                      *cell.symbol, canvas.color(cell.symbolColor));
    canvas.drawLines(
        lines, sizes.text, canvas.color(cell.textColor),
        QRect(x + symbolSide + gap, box.top() + (box.height() - textHeight) / 2, textWidth, textHeight),
        align);
}

int TableGrid::lay(ItemCanvas &canvas) const
{
    if (!m_model || m_model->empty)
        return 0;
    const int w = canvas.width();
    const Sizes sizes(m_model->compact);
    const auto spans = columnSpans(w, m_model->columns.size());
    int y = 0;

    // Header labels wrap inside their columns, and the band is as tall as the tallest label plus
    // padding; unlike body rows, it is measured on every lay.
    if (m_model->showHeader) {
        int height = 0;
        std::vector<QStringList> labels;
        for (std::size_t c = 0; c < m_model->columns.size(); ++c) {
            labels.push_back(ItemCanvas::lines(QString::fromStdString(m_model->columns[c].label),
                                               sizes.header, std::max(1, spans[c].second - 2 * sizes.padX),
                                               0));
            height = std::max(height, ItemCanvas::linesHeight(int(labels.back().size()), sizes.header));
        }
        height += 2 * sizes.padY;
        // y advances past the band whether it is painted or not, so the body lands in the same
        // place either way.
        if (canvas.shows(y, height)) {
            canvas.fill(QRectF(0, y, w, height), 0, canvas.color(systemColor(SystemColor::primary), 0.04));
            for (std::size_t c = 0; c < m_model->columns.size(); ++c) {
                const int textHeight = ItemCanvas::linesHeight(int(labels[c].size()), sizes.header);
                canvas.drawLines(labels[c], sizes.header, canvas.color(systemColor(SystemColor::secondary)),
                                 QRect(spans[c].first + sizes.padX, y + (height - textHeight) / 2,
                                       spans[c].second - 2 * sizes.padX, textHeight),
                                 qtAlignment(m_model->columns[c].alignment));
            }
        }
        y += height;
    }

    const std::vector<int> &heights = rowHeights(w);
    const int bodyTop = y;
    const int bodyHeight = heights.empty() ? 0 : m_tops.back() + heights.back();
    if (canvas.painter() && !heights.empty()) {
        const QColor stripe = canvas.color(systemColor(SystemColor::primary), 0.02);
        const QColor divider = canvas.color(systemColor(SystemColor::separator), 0.5);
        // Only the rows in the exposed band: the first found by binary search, then on until
        // past the band's end.
        const QRect band = canvas.exposed();
        // upper_bound finds the first row that starts below the band's top, and the row before it
        // holds that top. With tops 0, 30, 60 and a band top 45 below the body's start, it lands
        // on 60, so r is 1, the row starting at 30. A band above the body gives r = 0.
        const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), band.top() - bodyTop);
        std::size_t r = after == m_tops.begin() ? 0 : std::size_t(after - m_tops.begin() - 1);
        for (; r < heights.size() && bodyTop + m_tops[r] <= band.bottom(); ++r) {
            const int top = bodyTop + m_tops[r];
            // Odd rows carry the stripe, so the first body row is never striped.
            if (m_model->striped && r % 2 == 1)
                canvas.fill(QRectF(0, top, w, heights[r]), 0, stripe);
            const auto &row = m_model->rows[r];
            for (std::size_t c = 0; c < row.size() && c < spans.size(); ++c)
                paintCell(canvas, row[c],
                          QRect(spans[c].first + sizes.padX, top + sizes.padY,
                                spans[c].second - 2 * sizes.padX, heights[r] - 2 * sizes.padY),
                          m_model->columns[c].alignment, sizes);
            // Each row but the last gets a 1-high divider centred on its bottom edge.
            if (r + 1 < heights.size())
                canvas.fill(QRectF(0, top + heights[r] - 0.5, w, 1), 0, divider);
        }
    }
    y += bodyHeight;

    if (m_model->overflow) {
        const QFont font = pixelFont(10, QFont::Medium);
        // The overflow line has 6 of padding above and below its single line of text.
        const int height = ItemCanvas::linesHeight(1, font) + 12;
        if (canvas.shows(y, height)) {
            canvas.fill(QRectF(0, y, w, height), 0, canvas.color(systemColor(SystemColor::primary), 0.02));
            canvas.drawLine(QString::fromStdString(*m_model->overflow), font,
                            canvas.color(systemColor(SystemColor::tertiary)), QRect(0, y + 6, w, height - 12),
                            Qt::AlignHCenter);
        }
        y += height;
    }
    // The total covers the header, every body row and the overflow line, painted or not.
    return y;
}

} // namespace quillpane
