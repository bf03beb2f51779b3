/*
 * Paints a pipeline card's task rows as one widget and connects them to the item view.
 * PipelineRows lays out every row in a single pass that measures and, when the canvas has a
 * painter, also paints. Its lay first runs that pass on a separate measuring canvas to size the
 * backing box, then runs it again to paint the rows over the box. setCard rebuilds the model from
 * the card, updates the header, caption and summary label, and switches between the rows and the
 * empty state. It then hands the rows a pointer to the view's own m_model, so the rows read that
 * member in place.
 */
#include "ui/items/PipelineCardItemView.h"

#include "ui/items/ItemEmptyState.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/PaintedBody.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace quillpane {

class PipelineRows : public ModelBody<PipelineItemModel>
{
    Q_OBJECT
public:
    using ModelBody::ModelBody;

protected:
    // Returns the height needed. It is zero when there is no model or when there are neither rows
    // nor an overflow line, so no box is drawn.
    int lay(ItemCanvas &canvas) const override
    {
        if (!m_model || (m_model->rows.empty() && !m_model->overflow))
            return 0;
        // The box behind the rows needs the full height before any row is painted, so a separate
        // canvas of the same width measures it first; painting costs two layout passes.
        if (canvas.painter()) {
            ItemCanvas measure(*this, canvas.width());
            const QRectF box(0, 0, canvas.width(), layRows(measure));
            canvas.fill(box, 8, canvas.color(systemColor(SystemColor::textBackground), 0.5));
            canvas.stroke(box, 8, canvas.color(systemColor(SystemColor::primary), 0.08));
        }
        return layRows(canvas);
    }

private:
    // Diameter of an assignee avatar; each later avatar sits 16 to the right of the one before,
    // overlapping it.
    static constexpr int kAvatar = 20;

    // Walks the rows top to bottom and works out each row's height from its parts. It paints only
    // the rows the canvas shows, and returns the total height with the overflow line included.
    int layRows(ItemCanvas &canvas) const
    {
        const int w = canvas.width();
        const QFont titleFont = pixelFont(11, QFont::Medium);
        const QFont pillFont = pixelFont(9, QFont::DemiBold);
        const QFont etaFont = fixedPitchFont(9, QFont::Medium);
        const QFont metaFont = pixelFont(10, QFont::Normal);
        const QColor tertiary = canvas.color(systemColor(SystemColor::tertiary));
        int y = 0;
        for (std::size_t i = 0; i < m_model->rows.size(); ++i) {
            const auto &row = m_model->rows[i];
            const int top = y;
            // Content width after an 8 margin on each side, held at 1 or more so a narrow widget
            // never gives a negative width.
            const int inner = std::max(1, w - 16);
            // The main line: avatars, title, pill, ETA; the title takes what the others leave.
            const int avatars = row.assignees.empty() ? 0 : kAvatar + 16 * int(row.assignees.size() - 1);
            const QString label = QString::fromStdString(row.statusLabel);
            // The pill is 6 padding, the indicator, a 3 gap, the label and 6 padding wide, and the
            // label's height plus 6 tall. For example, a 40-wide label with the dot gives 6 + 6 +
            // 3 + 40 + 6 = 61.
            const QSize pillText = ItemCanvas::capsuleSize(label, pillFont, 0, 0);
            // The running dot takes 6; a status symbol takes 8.
            const int indicator = row.statusSymbol.empty() ? 6 : 8;
            const QSize pill(6 + indicator + 3 + pillText.width() + 6, pillText.height() + 6);
            const QString eta = QString::fromStdString(row.eta.value_or(std::string()));
            const int etaWidth = row.eta ? ItemCanvas::textWidth(eta, etaFont) : 0;
            // The title takes what remains after the avatars plus an 8 gap, a 4 gap, the pill and,
            // with an ETA, 8 plus its width. For example, width 300 gives an inner width of 284;
            // two avatars (36 + 8), a 61 pill and a 30 ETA (+ 8) leave 284 - 44 - 4 - 61 - 38 =
            // 137.
            const int titleWidth = std::max(
                1, inner - (avatars ? avatars + 8 : 0) - 4 - pill.width() - (row.eta ? 8 + etaWidth : 0));
            const QStringList title =
                ItemCanvas::lines(QString::fromStdString(row.title), titleFont, titleWidth, 2);
            const int titleHeight = ItemCanvas::linesHeight(int(title.size()), titleFont);
            // The main line is as tall as its tallest part: the title lines, the pill, or the
            // avatar when there are assignees.
            const int lineHeight = std::max({ titleHeight, pill.height(), avatars ? kAvatar : 0 });
            // The row height is 8 top padding, the main line, 6 + 3 for a progress bar, 6 plus the
            // meta lines, and 8 bottom padding; the painting below must use the same steps.
            int rowHeight = 8 + lineHeight;
            QStringList meta;
            if (row.progress)
                rowHeight += 6 + 3;
            if (row.meta) {
                meta = ItemCanvas::lines(QString::fromStdString(*row.meta), metaFont, inner, 0);
                rowHeight += 6 + ItemCanvas::linesHeight(int(meta.size()), metaFont);
            }
            rowHeight += 8;

            // Rows outside the canvas's shown range are measured but not painted, so y still stays
            // right for the rows below them.
            if (canvas.shows(top, rowHeight)) {
                // Vertical centre of the main line; the avatars, title and pill are centred on it.
                const int mid = top + 8 + lineHeight / 2;
                int x = 8;
                for (std::size_t a = 0; a < row.assignees.size(); ++a)
                    paintAvatar(canvas, row.assignees[a], QPointF(x + 16 * int(a) + kAvatar / 2.0, mid));
                if (avatars)
                    x += avatars + 8;
                canvas.drawLines(title, titleFont, canvas.color(systemColor(SystemColor::primary)),
                                 QRect(x, mid - titleHeight / 2, titleWidth, titleHeight));
                // The right side fills inward from the edge, ETA first and then the pill to its
                // left, so the pill moves in when there is an ETA.
                int right = w - 8;
                if (row.eta) {
                    canvas.drawLine(eta, etaFont, tertiary,
                                    QRect(right - etaWidth, top + 8, etaWidth, lineHeight));
                    right -= etaWidth + 8;
                }
                paintPill(canvas, row,
                          QRect(right - pill.width(), mid - pill.height() / 2, pill.width(), pill.height()),
                          indicator, label, pillFont);
                // Tracks the bottom of what has been drawn under the main line. It moves 9 past a
                // bar (a 6 gap and 3 high) to match the height counted above.
                int below = top + 8 + lineHeight;
                if (row.progress) {
                    const QColor status = canvas.color(row.statusColor);
                    canvas.slimBar(QRectF(8, below + 6, inner, 3), 2,
                                   canvas.color(systemColor(SystemColor::primary), 0.08), status, 0.7,
                                   *row.progress);
                    below += 9;
                }
                if (row.meta)
                    canvas.drawLines(
                        meta, metaFont, tertiary,
                        QRect(8, below + 6, inner, ItemCanvas::linesHeight(int(meta.size()), metaFont)));
                // Separators go only between rows. They start at x 32 and sit half a pixel up from
                // the row's bottom edge.
                if (i + 1 < m_model->rows.size())
                    canvas.fill(QRectF(32, top + rowHeight - 0.5, w - 32, 1), 0,
                                canvas.color(systemColor(SystemColor::separator)));
            }
            y += rowHeight;
        }
        // The overflow text is right-aligned under the rows, with 4 above it and 4 below.
        if (m_model->overflow) {
            const QFont font = pixelFont(10, QFont::Medium);
            const int height = ItemCanvas::linesHeight(1, font);
            canvas.drawLine(QString::fromStdString(*m_model->overflow), font, tertiary,
                            QRect(8, y + 4, w - 16, height), Qt::AlignRight);
            y += 4 + height + 4;
        }
        return y;
    }

    // Paints the pill's tinted capsule, the indicator after 6 padding and the label after 3 more,
    // all in the status colour.
    void paintPill(ItemCanvas &canvas, const PipelineItemModel::Row &row, const QRect &pill, int indicator,
                   const QString &label, const QFont &font) const
    {
        const QColor status = canvas.color(row.statusColor);
        // The radius is half the height, so both ends are fully round.
        canvas.fill(pill, pill.height() / 2.0, withAlpha(status, 0.12));
        const QPointF dot(pill.left() + 6 + indicator / 2.0, pill.center().y() + 0.5);
        // An empty status symbol selects the dot; otherwise the symbol is drawn in an 8 by 8 box
        // on the same centre.
        if (row.statusSymbol.empty()) {
            // Running: a dot inside a static ring half again its size.
            canvas.fillCircle(dot, 6, status);
            // The ring needs the raw painter, so it is drawn only when the canvas has one.
            if (QPainter *painter = canvas.painter()) {
                painter->setPen(QPen(withAlpha(status, 0.5), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter->setBrush(Qt::NoBrush);
                painter->drawEllipse(dot, 4.5, 4.5);
            }
        } else {
            canvas.symbol(QRectF(dot.x() - 4, dot.y() - 4, 8, 8), row.statusSymbol, status);
        }
        canvas.drawLine(label, font, status,
                        QRect(pill.left() + 6 + indicator + 3, pill.top(), pill.width(), pill.height()));
    }

    // Paints one avatar: a 20 circle tinted at 0.2, an outline in the background colour that
    // separates it from the avatar it overlaps, and the initials centred on it.
    void paintAvatar(ItemCanvas &canvas, const AvatarBadge &avatar, const QPointF &centre) const
    {
        const QColor color = canvas.color(avatar.color);
        canvas.fillCircle(centre, kAvatar, withAlpha(color, 0.2));
        if (QPainter *painter = canvas.painter()) {
            painter->setPen(QPen(canvas.color(systemColor(SystemColor::textBackground)), 1.5));
            painter->setBrush(Qt::NoBrush);
            // The radius is pulled in by 0.75, half the pen width, so the outline stays inside the
            // circle.
            painter->drawEllipse(centre, kAvatar / 2.0 - 0.75, kAvatar / 2.0 - 0.75);
        }
        canvas.drawLine(
            QString::fromStdString(avatar.initials), pixelFont(8, QFont::Bold), color,
            QRect(int(centre.x() - kAvatar / 2.0), int(centre.y() - kAvatar / 2.0), kAvatar, kAvatar),
            Qt::AlignHCenter);
    }
};

namespace {

// Look of the empty state shown when there are no tasks and no overflow line.
EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "list.bullet.rectangle";
    look.fillOpacity = 0.03;
    return look;
}

} // namespace

// The summary label sits at the trailing end of the header. The rows and the empty state are
// stacked as parts, and after setCard only one of them is visible.
PipelineCardItemView::PipelineCardItemView(QWidget *parent)
    : ItemColumnView(parent)
    , m_summary(new QLabel(this))
    , m_rows(new PipelineRows(this))
    , m_empty(new ItemEmptyState(emptyLook(), "No tasks", this))
{
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(pixelFont(10, QFont::Medium));
    setLabelTone(m_summary, systemColor(SystemColor::secondary));
    headerRow()->addTrailing(m_summary);
    addPart(m_rows);
    addPart(m_empty);
}

void PipelineCardItemView::setCard(const CardData &card)
{
    m_card = card;
    // The model is rebuilt on every card. The rows keep a pointer to this member, so it is
    // refreshed before setModel below.
    m_model = pipelineItemModel(card);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    m_summary->setText(QString::fromStdString(m_model.summary));
    // An empty summary hides the label.
    m_summary->setVisible(!m_model.summary.empty());
    // A limit of 0 over some tasks still shows the box with its overflow line.
    const bool empty = m_model.rows.empty() && !m_model.overflow;
    m_rows->setVisible(!empty);
    m_empty->setVisible(empty);
    m_rows->setModel(&m_model);
}

} // namespace quillpane

#include "PipelineCardItemView.moc"
