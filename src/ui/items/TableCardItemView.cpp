/*
 * Builds a table item from a card: tableItemModel's result sets the header, caption, top margin,
 * the trailing row-count label, and which of the grid or the "No data" view shows. The grid reads
 * the model through a pointer to this view's own copy, which is handed over again on every
 * setCard.
 */
#include "ui/items/TableCardItemView.h"

#include "ui/items/ItemHeaderRow.h"
#include "ui/items/TableGrid.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

#include <QLabel>
#include <QLayout>

namespace quillpane {

namespace {

// "No data" beside its symbol, centred in the width, 20 above and below.
class EmptyTableView : public PaintedBody
{
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;

protected:
    int lay(ItemCanvas &canvas) const override
    {
        const QFont font = pixelFont(12, QFont::Medium);
        const QString text = QStringLiteral("No data");
        const int textHeight = ItemCanvas::linesHeight(1, font);
        // The row is at least 14 tall so the symbol fits even with a smaller font.
        const int rowHeight = std::max(14, textHeight);
        const int used = 14 + 8 + ItemCanvas::textWidth(text, font);
        // Symbol, 8 of gap and text are centred as one group; at width 300 with 50-wide text, used
        // is 72 and x is 114.
        const int x = (canvas.width() - used) / 2;
        const QColor tertiary = canvas.color(systemColor(SystemColor::tertiary));
        canvas.symbol(QRectF(x, 20 + (rowHeight - 14) / 2.0, 14, 14), "tablecells", tertiary);
        canvas.drawLine(text, font, tertiary, QRect(x + 22, 20, used - 22, rowHeight));
        return 20 + rowHeight + 20;
    }
};

} // namespace

TableCardItemView::TableCardItemView(QWidget *parent)
    : ItemColumnView(parent, 10)
    , m_count(new QLabel(this))
    , m_grid(new TableGrid(this))
    , m_empty(new EmptyTableView(this))
{
    // Plain text keeps the row count from ever being read as markup.
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(pixelFont(10, QFont::Medium));
    setLabelTone(m_count, systemColor(SystemColor::tertiary));
    headerRow()->addTrailing(m_count);
    addPart(m_grid);
    addPart(m_empty);
}

void TableCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = tableItemModel(card);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    // Without a title row the grid starts at the top.
    layout()->setContentsMargins(12, m_model.header || m_model.empty ? 10 : 0, 12, 10);
    m_count->setVisible(m_model.rowCount.has_value());
    m_count->setText(QString::fromStdString(m_model.rowCount.value_or(std::string())));
    m_grid->setVisible(!m_model.empty);
    m_empty->setVisible(m_model.empty);
    // setModel also drops the grid's cached row heights, so a new card is measured afresh.
    m_grid->setModel(&m_model);
}

} // namespace quillpane

#include "TableCardItemView.moc"
