/*
 * Shows a list item. listModel reduces the card to a header, a count badge and up to kShownRows
 * rows, and the view fills a fixed pool of row views and dividers from it. It shows a placeholder
 * when there are no rows and a "+n more" line for the rest. A tap on a row with an address goes
 * through tap, which holds the address pending while the confirmer asks, and answered, which
 * clears it and opens only when accepted.
 */
#include "ui/items/ListCardItemView.h"

#include "model/ListItemData.h"
#include "platform/UrlOpener.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/items/MoreLine.h"
#include "ui/items/ParsedURL.h"
#include "ui/items/RoundedBox.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/Confirmer.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/LinkQuestion.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/WrappingLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// The row's symbol or, without one, a 6-point dot, centred in a 20-point column.
class RowLead : public QWidget
{
    Q_OBJECT
public:
    explicit RowLead(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
    }
    void set(const std::optional<std::string> &icon, const AdaptiveColor &color)
    {
        m_icon = icon;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = resolvedColor(m_color, *this);
        if (m_icon) {
            // The 11-point symbol at 4.5 and the 6-point dot at 7 both centre on 10, the middle of
            // the 20-point box.
            SymbolCatalog::paint(painter, QRectF(4.5, 4.5, 11, 11), *m_icon, color);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(7, 7, 6, 6));
    }

private:
    std::optional<std::string> m_icon;
    AdaptiveColor m_color;
};

// The hairline between rows, indented past the lead column.
class RowDivider : public QWidget
{
    Q_OBJECT
public:
    explicit RowDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // 28 skips the row's 8-point left margin and its 20-point lead column.
        painter.fillRect(QRect(28, 0, width() - 28, 1),
                         resolvedColor(systemColor(SystemColor::separator), *this));
    }
};

RoundedBoxLook listBoxLook()
{
    RoundedBoxLook look;
    look.fillOpacity = 0.03;
    return look;
}

EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "list.bullet";
    look.symbolPixels = 20;
    look.fillOpacity = 0.03;
    look.verticalPadding = 16;
    return look;
}

} // namespace

std::optional<QUrl> listItemURL(const ListItemData &row)
{
    // A row's own address wins when it parses; one that does not parse falls through to the
    // subtitle.
    if (row.url)
        if (auto url = parsedURL(*row.url))
            return url;
    if (!row.subtitle || row.subtitle->find('.') == std::string::npos ||
        row.subtitle->find(' ') != std::string::npos)
        return std::nullopt;
    if (row.subtitle->find("://") != std::string::npos)
        return parsedURL(*row.subtitle);
    return parsedURL("https://" + *row.subtitle);
}

ListModel listModel(const CardData &card)
{
    ListModel model;
    const auto iconColor = colorFromString(card.iconColor);
    const auto itemColor = colorFromString(card.color);
    // No fallback symbol is given here, so an item with neither icon nor emoji has no lead.
    model.lead = itemLead(card, iconColor.value_or(itemColor.value_or(systemColor(SystemColor::blue))));
    model.title = card.title;
    model.subtitle = card.subtitle;
    const auto *rows = card.value.getIf<CardValueType::list>();
    if (!rows)
        return model;
    // The count covers every row held, not just those shown: 25 rows of a cut list read "25+".
    model.count = rows->size();
    // A cut list holds its first rows only: the badge says there were more.
    model.countText = std::to_string(model.count) + (card.valueCut ? "+" : "");
    // Ten rows when there are more; the rest are counted.
    const std::size_t shown = std::min(rows->size(), ListModel::kShownRows);
    for (std::size_t i = 0; i < shown; ++i) {
        const ListItemData &row = (*rows)[i];
        ListRowModel r;
        r.text = row.text;
        r.subtitle = row.subtitle;
        // A name the catalogue cannot draw would leave a gap: such a row gets the dot.
        if (row.icon && SymbolCatalog::contains(*row.icon))
            r.icon = row.icon;
        r.color = colorFromString(row.color).value_or(
            iconColor.value_or(itemColor.value_or(systemColor(SystemColor::blue))));
        r.url = listItemURL(row);
        model.rows.push_back(std::move(r));
    }
    // With 25 rows and kShownRows of 10, rows 0 to 9 are shown and hidden is 15; a list shorter
    // than the pool gives 0.
    model.hidden = static_cast<long long>(rows->size() - shown);
    return model;
}

// --- ListRowView

ListRowView::ListRowView(QWidget *parent)
    : QWidget(parent)
    , m_lead(new RowLead(this))
    , m_text(new ElidedLabel(this))
    , m_subtitle(new WrappingLabel(10, QFont::Medium, this))
    , m_arrow(new SymbolView("arrow.up.right", 9, systemColor(SystemColor::tertiary), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(m_lead, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_text->setFont(pixelFont(12, QFont::Medium));
    setLabelTone(m_text, systemColor(SystemColor::primary));
    static_cast<WrappingLabel *>(m_subtitle)->setMaximumLines(3);
    setLabelTone(m_subtitle, systemColor(SystemColor::secondary));
    texts->addWidget(m_text);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
}

void ListRowView::setRow(const ListRowModel &row)
{
    m_row = row;
    static_cast<RowLead *>(m_lead)->set(row.icon, row.color);
    m_text->setText(QString::fromStdString(row.text));
    m_subtitle->setVisible(row.subtitle.has_value());
    m_subtitle->setText(QString::fromStdString(row.subtitle.value_or(std::string())));
    // Only a row with an address shows the arrow and the pointing cursor; tapped still fires for
    // the other rows, and tap ignores them.
    m_arrow->setVisible(row.url.has_value());
    setCursor(row.url ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ListRowView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ListRowView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release still inside the row emits tapped, so releasing off the row cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    event->accept();
}

// --- ListCardItemView

ListCardItemView::ListCardItemView(ItemViewServices services, QWidget *parent)
    : CardItemView(parent)
    , m_services(services)
    , m_header(new ItemHeaderRow(this))
    , m_count(new CapsuleBadge(CapsuleLook {}))
    , m_box(new RoundedBox(listBoxLook(), this))
    , m_rowsLayout(new QVBoxLayout(m_box))
    , m_more(new MoreLine(m_box))
    , m_empty(new ItemEmptyState(emptyLook(), "No items", this))
    , m_footnote(new WrappingLabel(11, QFont::Medium, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    // The badge has no parent until addTrailing gives it the header row, where it is the only
    // trailing widget.
    m_header->addTrailing(m_count);
    column->addWidget(m_header);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // A fixed pool of kShownRows rows, each followed by its divider, is built once; setCard only
    // fills and shows them. Each tap lambda captures its own row index.
    for (std::size_t i = 0; i < ListModel::kShownRows; ++i) {
        auto *row = new ListRowView(m_box);
        connect(row, &ListRowView::tapped, this, [this, i] { tap(i); });
        auto *divider = new RowDivider(m_box);
        m_rowsLayout->addWidget(row);
        m_rowsLayout->addWidget(divider);
        m_rows.push_back(row);
        m_dividers.push_back(divider);
    }
    // The "+n more" line sits at the trailing edge, inside the box's padding.
    m_more->setContentsMargins(0, 4, 8, 4);
    m_rowsLayout->addWidget(m_more);
    column->addWidget(m_box);
    column->addWidget(m_empty);
    setLabelTone(m_footnote, systemColor(SystemColor::secondary));
    column->addWidget(m_footnote);
    setCard({});
}

void ListCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = listModel(card);
    // A header with no title is hidden whole, lead and badge included.
    m_header->setVisible(!m_model.title.empty());
    m_header->setLead(m_model.lead);
    m_header->setTitle(m_model.title);
    m_count->setVisible(m_model.count > 0);
    m_count->setText(m_model.countText);

    const std::size_t shown = m_model.rows.size();
    m_box->setVisible(shown > 0);
    m_empty->setVisible(shown == 0);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // With 3 rows shown, rows 0 to 2 and dividers 0 and 1 show; everything after them is
        // hidden.
        const bool visible = i < shown;
        if (visible)
            m_rows[i]->setRow(m_model.rows[i]);
        m_rows[i]->setVisible(visible);
        // A divider after every shown row but the last.
        m_dividers[i]->setVisible(i + 1 < shown);
    }
    m_more->setVisible(m_model.hidden > 0);
    m_more->setHidden(m_model.hidden);
    m_footnote->setVisible(m_model.subtitle.has_value());
    m_footnote->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
}

void ListCardItemView::tap(std::size_t index)
{
    // A tap is ignored when it falls on a row past the model, on a row without an address, or
    // while a question is still pending.
    if (index >= m_model.rows.size() || !m_model.rows[index].url || m_urlToOpen)
        return;
    // An address the opener would refuse is not worth a question.
    if (UrlOpener::ruleFor(*m_model.rows[index].url) == UrlOpener::Rule::refuse)
        return;
    // The address is stored before asking, which also blocks further taps until answered clears
    // it.
    m_urlToOpen = m_model.rows[index].url;
    if (!m_services.confirmer) {
        // Without a confirmer the tap reads as cancelled: the pending address is cleared and
        // nothing opens.
        answered(false);
        return;
    }
    // The guard drops the answer if the view is destroyed before the confirmer calls back.
    QPointer<ListCardItemView> self(this);
    // The opener's own question and words: an address that is not a web address says so.
    m_services.confirmer->ask(linkQuestion(*m_urlToOpen), this, [self](bool accepted) {
        if (self)
            self->answered(accepted);
    });
}

void ListCardItemView::answered(bool accepted)
{
    // exchange clears the pending address before anything opens, so a new tap can ask again even
    // when nothing opens.
    const std::optional<QUrl> url = std::exchange(m_urlToOpen, std::nullopt);
    // The question showed the whole address: it stands for the opener's own.
    if (accepted && url && m_services.opener)
        m_services.opener->openConfirmed(*url);
}

} // namespace quillpane

#include "ListCardItemView.moc"
