/*
 * Shows a checklist item: a header with one of two count badges, a body drawn on an ItemCanvas,
 * and an empty state that replaces the body when there are no tasks. setCard recomputes the model
 * with checklistItemModel and switches the parts on and off. It then gives the body a pointer to
 * the view's own m_model, and the body reads it on each layout. The body's lay first measures
 * every row to size the faint background box. It then draws the visible rows at the same heights.
 */
#include "ui/items/ChecklistCardItemView.h"

#include "ui/items/CapsuleBadge.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/PaintedBody.h"
#include "ui/style/TextStyle.h"

#include <algorithm>

namespace quillpane {

// The progress bar over the tasks on their faint rounded box.
class ChecklistBody : public ModelBody<ChecklistItemModel>
{
    Q_OBJECT
public:
    using ModelBody::ModelBody;

protected:
    int lay(ItemCanvas &canvas) const override
    {
        // Until setModel has run there is no model, so the body takes no height.
        if (!m_model)
            return 0;
        const int w = canvas.width();
        const AdaptiveColor green = systemColor(SystemColor::green);
        // A 4-pixel bar across the full width, filled in green over the separator colour up to the
        // model's progress fraction.
        canvas.slimBar(QRectF(0, 0, w, 4), 3, canvas.color(systemColor(SystemColor::separator)),
                       canvas.color(green), 0.8, m_model->progress);
        const int boxTop = 4 + 8;

        const QFont font = pixelFont(12, QFont::Medium);
        // The text width leaves 8 pixels of padding on each side, a 20-pixel symbol column and an
        // 8-pixel gap; w = 300 gives 256. It is clamped to 1 so a very narrow canvas still wraps
        // to a positive width.
        const int textWidth = std::max(1, w - 16 - 20 - 8);
        std::vector<QStringList> texts;
        int height = 0;
        for (const auto &row : m_model->rows) {
            texts.push_back(ItemCanvas::lines(QString::fromStdString(row.text), font, textWidth, 2));
            // Each row is the taller of its text (at most two lines) and the 16-pixel symbol, plus
            // 12. This first pass only sums the rows, so the box behind them can be filled before
            // any row is drawn over it.
            height += std::max(ItemCanvas::linesHeight(int(texts.back().size()), font), 16) + 12;
        }
        const QFont moreFont = pixelFont(10, QFont::Medium);
        if (m_model->overflow)
            height += 4 + ItemCanvas::linesHeight(1, moreFont) + 6;
        // The box starts 12 below the top, after the 4-pixel bar and an 8-pixel gap.
        canvas.fill(QRectF(0, boxTop, w, height), 8, canvas.color(systemColor(SystemColor::primary), 0.03));

        int y = boxTop;
        for (std::size_t i = 0; i < m_model->rows.size(); ++i) {
            const auto &row = m_model->rows[i];
            // This uses the same formula as the first pass; the two must agree, or the rows would
            // drift out of the filled box.
            const int rowHeight = std::max(ItemCanvas::linesHeight(int(texts[i].size()), font), 16) + 12;
            // Rows outside the shown area are not drawn, but y still advances by their height
            // below, so the later rows keep their places.
            if (canvas.shows(y, rowHeight)) {
                const QColor tone =
                    canvas.color(systemColor(row.completed ? SystemColor::green : SystemColor::secondary));
                // The 14-pixel symbol sits 3 pixels into the 20-pixel column that follows the
                // 8-pixel padding, and is centred vertically in the row.
                canvas.symbol(QRectF(8 + 3, y + (rowHeight - 14) / 2.0, 14, 14),
                              row.completed ? "checkmark.circle.fill" : "circle", tone);
                const int textHeight = ItemCanvas::linesHeight(int(texts[i].size()), font);
                const AdaptiveColor text =
                    systemColor(row.completed ? SystemColor::secondary : SystemColor::primary);
                canvas.drawLines(texts[i], font, canvas.color(text),
                                 QRect(8 + 20 + 8, y + (rowHeight - textHeight) / 2, textWidth, textHeight),
                                 Qt::AlignLeft, row.completed);
                // Every row but the last gets a separator along its bottom edge, starting at x 28,
                // past the symbol column.
                if (i + 1 < m_model->rows.size())
                    canvas.fill(QRectF(28, y + rowHeight - 0.5, w - 28, 1), 0,
                                canvas.color(systemColor(SystemColor::separator)));
            }
            y += rowHeight;
        }
        if (m_model->overflow) {
            canvas.drawLine(QString::fromStdString(*m_model->overflow), moreFont,
                            canvas.color(systemColor(SystemColor::tertiary)),
                            QRect(8, y + 4, w - 16, ItemCanvas::linesHeight(1, moreFont)), Qt::AlignRight);
        }
        // The height used is the 12 pixels above the box plus the box itself, the overflow line
        // included.
        return boxTop + height;
    }
};

namespace {

CapsuleLook badgeLook(bool allDone)
{
    CapsuleLook look;
    look.horizontalPadding = 8;
    look.verticalPadding = 3;
    look.textTone = systemColor(allDone ? SystemColor::green : SystemColor::secondary);
    look.fillTone = systemColor(allDone ? SystemColor::green : SystemColor::primary);
    look.fillOpacity = allDone ? 0.12 : 0.06;
    return look;
}

EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "checklist";
    look.fillOpacity = 0.03;
    return look;
}

} // namespace

ChecklistCardItemView::ChecklistCardItemView(QWidget *parent)
    : ItemColumnView(parent)
    , m_openBadge(new CapsuleBadge(badgeLook(false), this))
    , m_doneBadge(new CapsuleBadge(badgeLook(true), this))
    , m_body(new ChecklistBody(this))
    , m_empty(new ItemEmptyState(emptyLook(), "No tasks", this))
{
    headerRow()->addTrailing(m_openBadge);
    headerRow()->addTrailing(m_doneBadge);
    addPart(m_body);
    addPart(m_empty);
}

void ChecklistCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = checklistItemModel(card);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    // While the model has badge text, exactly one badge shows: the green one once all tasks are
    // done, the secondary one before. Both get the same text.
    m_openBadge->setVisible(m_model.badge && !m_model.allDone);
    m_doneBadge->setVisible(m_model.badge && m_model.allDone);
    m_openBadge->setText(m_model.badge.value_or(std::string()));
    m_doneBadge->setText(m_model.badge.value_or(std::string()));
    // The empty state replaces the body only when there are no tasks at all.
    const bool empty = m_model.taskCount == 0;
    m_body->setVisible(!empty);
    m_empty->setVisible(empty);
    // The body is given the address of this view's own model and reads it on each layout. This
    // call comes last, after m_model holds the new data.
    m_body->setModel(&m_model);
}

} // namespace quillpane

#include "ChecklistCardItemView.moc"
