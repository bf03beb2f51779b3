/*
 * Paints a menu card's entries as one list on an ItemCanvas: separators, entries with an optional
 * indent, lead symbol, right-aligned value and link arrow, and an overflow line. layEntries both
 * paints and, when asked, records each entry's rectangle; lay calls it without recording, and
 * rowRect runs it again to find one row. Linked entries register hit areas with their index, and a
 * left release on one hands that entry's href to the view's opener. MenuCardItemView builds the
 * model with menuItemModel and gives the list a pointer to its own member, so the list always
 * reads the view's current model.
 */
#include "ui/items/MenuCardItemView.h"

#include "platform/UrlOpener.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/style/TextStyle.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace quillpane {

namespace {

QFont titleFont(const MenuRowModel &entry)
{
    // Title sizes are fractional in the model and rounded to whole pixels here.
    return pixelFont(int(std::lround(entry.titleSize)), QFont::Medium);
}

const QFont &valueFont()
{
    // Built once and shared by every call.
    static const QFont font = pixelFont(11, QFont::Normal);
    return font;
}

constexpr int kLead = 20;
constexpr int kArrow = 9;

} // namespace

void MenuList::setModel(const MenuItemModel *model)
{
    m_model = model;
    relayout();
}

int MenuList::naturalWidth(const MenuRowModel &entry) const
{
    if (entry.separator)
        return 0;
    // 16 is 8 px of padding on each side. The indent is capped at 4096 so a huge value cannot
    // overflow the int: an indent of 12 with a lead adds 12 + 8 + 28.
    int width = 16 + int(std::min(entry.indent, 4096.0));
    if (entry.indent > 0)
        width += 8;
    if (entry.lead != MenuRowModel::Lead::none)
        width += kLead + 8;
    width += ItemCanvas::textWidth(QString::fromStdString(entry.title), titleFont(entry));
    if (entry.value)
        width += 8 + ItemCanvas::textWidth(QString::fromStdString(*entry.value), valueFont());
    if (entry.hasLink)
        width += 8 + kArrow;
    return width;
}

QRect MenuList::rowRect(int index) const
{
    // Runs the whole layout again at the current width to find one row; an index out of range
    // gives an empty rect.
    std::vector<QRect> rows;
    ItemCanvas canvas(*this, width());
    layEntries(canvas, &rows);
    return index >= 0 && index < int(rows.size()) ? rows[std::size_t(index)] : QRect();
}

int MenuList::lay(ItemCanvas &canvas) const
{
    return layEntries(canvas, nullptr);
}

int MenuList::layEntries(ItemCanvas &canvas, std::vector<QRect> *rows) const
{
    // No model or no entries lays out nothing, at height 0.
    if (!m_model || m_model->entries.empty())
        return 0;
    // With a separator or a value the list spans the view; else it is as wide as its widest
    // entry, at the leading edge.
    int listWidth = canvas.width();
    if (!m_model->fullWidth) {
        int widest = 0;
        for (const auto &entry : m_model->entries)
            widest = std::max(widest, naturalWidth(entry));
        // The overflow line is measured too, so the narrow list still fits it.
        if (m_model->overflow)
            widest = std::max(widest,
                              ItemCanvas::textWidth(QString::fromStdString(*m_model->overflow),
                                                    pixelFont(10, QFont::Medium)));
        listWidth = std::min(listWidth, widest);
    }
    const QColor tertiary = canvas.color(systemColor(SystemColor::tertiary));
    const QFont moreFont = pixelFont(10, QFont::Medium);

    // A measuring pass gives the box's height, painted under the entries.
    int total = 0;
    // This pass must use the same heights as the painting loop, or the box will not match the
    // rows. A separator takes 9 px; an entry takes the tallest of its fonts or 12, plus 12. A 16
    // px title font gives 28.
    for (const auto &entry : m_model->entries)
        total += entry.separator ? 9
                                 : std::max({ QFontMetrics(titleFont(entry)).height(),
                                              entry.value ? QFontMetrics(valueFont()).height() : 0, 12 }) +
                12;
    if (m_model->overflow)
        total += 4 + ItemCanvas::linesHeight(1, moreFont) + 4;
    canvas.fill(QRectF(0, 0, listWidth, total), 8, canvas.color(systemColor(SystemColor::primary), 0.03));

    int y = 0;
    for (std::size_t i = 0; i < m_model->entries.size(); ++i) {
        const auto &entry = m_model->entries[i];
        if (entry.separator) {
            // A 1 px line in the middle of the separator's 9 px slot.
            canvas.fill(QRectF(0, y + 4, listWidth, 1), 0, canvas.color(systemColor(SystemColor::separator)));
            if (rows)
                rows->push_back(QRect(0, y, listWidth, 9));
            y += 9;
            continue;
        }
        const QFont font = titleFont(entry);
        const int height = std::max({ QFontMetrics(font).height(),
                                      entry.value ? QFontMetrics(valueFont()).height() : 0, 12 }) +
            12;
        // Entries without a value are centred in the list's width, at their own width.
        const int rowWidth = entry.value ? listWidth : std::min(listWidth, naturalWidth(entry));
        const QRect row((listWidth - rowWidth) / 2, y, rowWidth, height);
        if (rows)
            rows->push_back(row);
        if (entry.hasLink) {
            // Only linked entries get a hit area, which is what makes the others unclickable.
            canvas.hit(row, int(i));
            canvas.fill(row, 6, canvas.color(systemColor(SystemColor::primary), 0.02));
        }
        int x = row.left() + 8;
        int right = row.right() + 1 - 8;
        if (entry.hasLink) {
            // The arrow sits against the right padding, centred vertically, and the space left for
            // text shrinks by its width.
            canvas.symbol(QRectF(right - kArrow, y + (height - kArrow) / 2.0, kArrow, kArrow),
                          "arrow.up.right", tertiary);
            right -= kArrow + 8;
        }
        // A deep submenu never pushes its entry past the row.
        if (entry.indent > 0)
            x += int(std::min(entry.indent, double(std::max(0, right - x - 8)))) + 8;
        if (entry.lead != MenuRowModel::Lead::none) {
            const double side = entry.lead == MenuRowModel::Lead::symbol ? 11 : 8;
            canvas.symbol(QRectF(x + (kLead - side) / 2, y + (height - side) / 2, side, side), entry.symbol,
                          canvas.color(entry.symbolColor));
            x += kLead + 8;
        }
        if (entry.value) {
            const QString value = QString::fromStdString(*entry.value);
            // The value gets at most the space left, then the title takes what remains to its
            // left.
            const int width = std::min(ItemCanvas::textWidth(value, valueFont()), std::max(0, right - x));
            canvas.drawLine(value, valueFont(), canvas.color(entry.valueColor),
                            QRect(right - width, y, width, height), Qt::AlignRight);
            right -= width + 8;
        }
        canvas.drawLine(QString::fromStdString(entry.title), font, canvas.color(entry.titleColor),
                        QRect(x, y, std::max(0, right - x), height));
        y += height;
    }
    if (m_model->overflow) {
        // Right-aligned within 8 px insets, in the 4 px margins counted by the measuring pass.
        canvas.drawLine(QString::fromStdString(*m_model->overflow), moreFont, tertiary,
                        QRect(8, y + 4, std::max(0, listWidth - 16), ItemCanvas::linesHeight(1, moreFont)),
                        Qt::AlignRight);
        y += 4 + ItemCanvas::linesHeight(1, moreFont) + 4;
    }
    return y;
}

void MenuList::mouseMoveEvent(QMouseEvent *event)
{
    PaintedBody::mouseMoveEvent(event);
    // Shows the pointing hand only over linked entries.
    setCursor(hitAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MenuList::mouseReleaseEvent(QMouseEvent *event)
{
    PaintedBody::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_model)
        return;
    const int index = hitAt(event->position().toPoint());
    // Only entries with a link take clicks: a disabled one has none.
    if (index >= 0 && m_onOpen)
        m_onOpen(m_model->entries[std::size_t(index)].href);
}

namespace {

EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "list.bullet";
    look.fillOpacity = 0.03;
    return look;
}

} // namespace

MenuCardItemView::MenuCardItemView(const ItemViewServices &services, QWidget *parent)
    : ItemColumnView(parent)
    , m_opener(services.opener)
    , m_list(new MenuList(this))
    , m_empty(new ItemEmptyState(emptyLook(), "No items", this))
{
    // Tracking delivers move events without a pressed button, which MenuList needs for its cursor.
    setMouseTracking(true);
    m_list->setMouseTracking(true);
    addPart(m_list);
    addPart(m_empty);
    m_list->setOnOpen([this](const std::string &href) {
        // An address that does not parse, or has no scheme, opens nothing.
        if (m_opener)
            m_opener->open(QUrl(QString::fromStdString(href), QUrl::StrictMode));
    });
}

void MenuCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = menuItemModel(card);
    showCaption(m_model.subtitle);
    const bool empty = m_model.entries.empty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    // The list keeps a pointer to m_model, which lives as long as the view, so each new card
    // reaches the list by reassignment.
    m_list->setModel(&m_model);
}

} // namespace quillpane
