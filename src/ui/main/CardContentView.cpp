/*
 * Turns a ContentPlan into widgets and keeps them across updates. setCardState stores the plan and
 * then updates the item rows. updateItems matches planned keys to existing entries, handing
 * unmatched views of the same place and kind to new keys. It then creates or updates each entry's
 * row (the view plus optional action buttons) and drops entries no longer planned.
 * updateResultViews creates or discards the simple, error, awaiting, more-line, stale, divider and
 * actions-bar widgets. relayout gathers every widget into an ordered Arrangement and touches the
 * main layout and the two grids only where that arrangement changed. Retired widgets go through
 * discard, which hides them and deletes them later.
 */
#include "ui/main/CardContentView.h"

#include "ui/items/AvatarGroupCardItemView.h"
#include "ui/items/CodeCardItemView.h"
#include "ui/items/HeaderBodyCardItemView.h"
#include "ui/items/ImageCardItemView.h"
#include "ui/items/LinkCardItemView.h"
#include "ui/items/ListCardItemView.h"
#include "ui/items/MapCardItemView.h"
#include "ui/items/MessageCardItemView.h"
#include "ui/items/QRCodeCardItemView.h"
#include "ui/actions/CardActionsBar.h"
#include "ui/actions/ItemActionButtons.h"
#include "ui/style/CardColors.h"
#include "ui/items/CardItemView.h"
#include "ui/main/CardStateWidgets.h"
#include "ui/items/CompactCardItemView.h"
#include "ui/items/CompactItemViews.h"
#include "ui/items/ChecklistCardItemView.h"
#include "ui/items/GaugeCardItemView.h"
#include "ui/items/LogCardItemView.h"
#include "ui/items/MenuCardItemView.h"
#include "ui/items/MetricDeltaCardItemView.h"
#include "ui/items/PipelineCardItemView.h"
#include "ui/items/StagesCardItemView.h"
#include "ui/items/StatusGroupCardItemView.h"
#include "ui/items/TableCardItemView.h"
#include "ui/items/TimerCardItemView.h"
#include "ui/items/MoreLine.h"
#include "ui/items/SimpleCardValueView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>
#include <algorithm>
#include <set>

namespace quillpane {

// Returns a new unparented view for each kind; text, number, array and structured share one view
// class. Kinds whose views need services are given them.
CardItemView *createItemView(ItemViewKind kind, const ItemViewServices &services)
{
    // No default: a kind without a view here does not compile.
    switch (kind) {
    case ItemViewKind::compactCell:
        return new CompactCardItemView;
    case ItemViewKind::headerBody:
        return new HeaderBodyCardItemView;
    case ItemViewKind::text:
    case ItemViewKind::number:
    case ItemViewKind::array:
    case ItemViewKind::structured:
        return new StructuredCardItemView;
    case ItemViewKind::progress:
        return new ProgressCardItemView;
    case ItemViewKind::status:
        return new StatusCardItemView;
    case ItemViewKind::avatarGroup:
        return new AvatarGroupCardItemView(services);
    case ItemViewKind::code:
        return new CodeCardItemView(services);
    case ItemViewKind::link:
        return new LinkCardItemView(services);
    case ItemViewKind::image:
        return new ImageCardItemView(services);
    case ItemViewKind::list:
        return new ListCardItemView(services);
    case ItemViewKind::message:
        return new MessageCardItemView(services);
    case ItemViewKind::map:
        return new MapCardItemView;
    case ItemViewKind::qrcode:
        return new QRCodeCardItemView;
    case ItemViewKind::gauge:
        return new GaugeCardItemView;
    case ItemViewKind::checklist:
        return new ChecklistCardItemView;
    case ItemViewKind::metricDelta:
        return new MetricDeltaCardItemView;
    case ItemViewKind::timer:
        return new TimerCardItemView(services);
    case ItemViewKind::table:
        return new TableCardItemView;
    case ItemViewKind::stages:
        return new StagesCardItemView;
    case ItemViewKind::pipeline:
        return new PipelineCardItemView;
    case ItemViewKind::statusGroup:
        return new StatusGroupCardItemView(services);
    case ItemViewKind::log:
        return new LogCardItemView;
    case ItemViewKind::menu:
        return new MenuCardItemView(services);
    }
    // Only a value cast from outside the enumeration gets here.
    return new StructuredCardItemView;
}

namespace {

// The divider above the card's action buttons: a hairline at 30 % opacity, 4 clear above
// and below it.
class Divider : public QFrame
{
    Q_OBJECT
public:
    Divider()
    {
        // The height is 4 clear, 1 hairline and 4 clear, and the divider stretches across the
        // width.
        setFixedHeight(9);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color = resolvedColor(systemColor(SystemColor::separator), *this);
        // The separator's own alpha is scaled rather than replaced.
        color.setAlphaF(color.alphaF() * 0.3);
        painter.fillRect(QRect(0, 4, width(), 1), color);
    }
};

// The widget is hidden at once, and its deletion waits for the event loop. The pointer is reset so
// later calls see no widget; a null pointer is left alone.
template<typename T> void discard(T *&widget)
{
    if (widget) {
        widget->hide();
        widget->deleteLater();
        widget = nullptr;
    }
}

} // namespace

CardContentView::CardContentView(ActionServices actions, ItemViewServices items, QWidget *parent)
    : QWidget(parent)
    , m_actionServices(actions)
    , m_itemServices(items)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kContentSpacing);
}

CardContentView::~CardContentView() = default;

void CardContentView::setCardState(const CardState &state)
{
    // The plan comes from the state with the default grid rules.
    setCardState(state, planContent(state));
}

void CardContentView::setCardState(const CardState &state, const ContentPlan &plan)
{
    m_plan = plan;
    const CardFetchResult::Structured *structured = state.result.asStructured();
    // A result that is not structured gives no items. The plan planContent makes for it has empty
    // item lists, so every entry is then dropped. Items go first and result views second, because
    // relayout reads both.
    updateItems(structured ? structured->items : std::vector<CardData> {}, state.config);
    updateResultViews(state);
    relayout();
}

CardItemView *CardContentView::itemView(const ItemKey &key) const
{
    const auto it = m_entries.find(key);
    // An unknown key gives null.
    return it == m_entries.end() ? nullptr : it->second.view;
}

ItemActionButtons *CardContentView::itemActions(const ItemKey &key) const
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.actions;
}

void CardContentView::updateItems(const std::vector<CardData> &items, const CardConfig &config)
{
    // A plan fills either the list or the grid and full-width parts, so all four are walked.
    const auto parts = { &m_plan.list, &m_plan.gridHead, &m_plan.gridTail, &m_plan.fullWidth };
    std::set<ItemKey> planned;
    for (const auto *part : parts)
        for (const PlannedItem &p : *part)
            planned.insert(p.key);
    // A value pushed bare gets a fresh id each time: a view whose item is gone passes to a new
    // item of its place and kind instead of being rebuilt on every update.
    for (const auto *part : parts)
        for (const PlannedItem &p : *part) {
            if (m_entries.count(p.key))
                continue;
            // An orphan is an entry whose key is not planned but that has the same place and view
            // kind. For example, a bare value whose id goes from x1 to x2 moves the x1 view to x2.
            // Once moved, an orphan's key is planned, so it is taken only once.
            const auto orphan = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &entry) {
                return !planned.count(entry.first) && entry.first.place == p.key.place && entry.second.kind == p.kind;
            });
            if (orphan != m_entries.end()) {
                const Entry entry = orphan->second;
                m_entries.erase(orphan);
                m_entries.emplace(p.key, entry);
            }
        }
    for (const auto *part : parts)
        for (const PlannedItem &p : *part)
            updateEntry(p, items[p.index], config);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (planned.count(it->first)) {
            ++it;
            continue;
        }
        // Discarding the row also takes the view and action buttons with it, since they are its
        // children.
        discard(it->second.row);
        it = m_entries.erase(it);
    }
}

void CardContentView::updateEntry(const PlannedItem &planned, const CardData &item, const CardConfig &config)
{
    auto it = m_entries.find(planned.key);
    // A kept key whose kind changed, such as a text growing from structured to headerBody, gets a
    // new view.
    if (it != m_entries.end() && it->second.kind != planned.kind) {
        discard(it->second.row);
        m_entries.erase(it);
        it = m_entries.end();
    }
    if (it == m_entries.end()) {
        Entry entry { planned.kind };
        // Each entry is a row widget whose horizontal layout holds the view (stretch 1), followed
        // by any action buttons.
        entry.row = new QWidget(this);
        auto *row = new QHBoxLayout(entry.row);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        entry.view = createItemView(planned.kind, m_itemServices);
        // Flexible height is set only when a compact cell is created; existing cells keep what
        // they had.
        if (auto *cell = qobject_cast<CompactCardItemView *>(entry.view); cell && m_flexibleCompactCells)
            cell->setFlexibleHeight(true);
        row->addWidget(entry.view, 1);
        it = m_entries.emplace(planned.key, entry).first;
    }
    Entry &entry = it->second;
    entry.view->setCard(item);
    if (planned.withActions) {
        if (!entry.actions) {
            // The tile shows an item's buttons while the pointer is over them.
            entry.actions = new ItemActionButtons(m_actionServices, m_alwaysShowItemActions, entry.row);
            // Centred beside the view; the row itself keeps no alignment, which would hold
            // a wrapping view to its one-line height.
            static_cast<QHBoxLayout *>(entry.row->layout())->addWidget(entry.actions, 0, Qt::AlignVCenter);
        }
        entry.actions->setActions(*item.actions, item, config);
    } else {
        // When an item loses its actions, its buttons go; discard ignores a null pointer.
        discard(entry.actions);
    }
}

void CardContentView::updateResultViews(const CardState &state)
{
    const CardFetchResult &result = state.result;
    if (const auto *simple = result.asSimple()) {
        if (!m_simple)
            m_simple = new SimpleCardValueView(this);
        m_simple->setValue(simple->text);
    } else {
        discard(m_simple);
    }
    // An existing error view is updated in place through setModel.
    if (const StatusContentModel error = errorContent(state); error.visible) {
        if (!m_error)
            m_error = new ErrorCardView(error, this);
        else
            m_error->setModel(error);
    } else {
        discard(m_error);
    }
    if (result.isAwaitingPush()) {
        if (!m_awaiting)
            m_awaiting = new AwaitingPushView(this);
    } else {
        discard(m_awaiting);
    }

    if (m_plan.hiddenItems > 0) {
        if (!m_more)
            m_more = new MoreLine(this);
        m_more->setHidden(static_cast<long long>(m_plan.hiddenItems));
    } else {
        discard(m_more);
    }
    if (m_plan.staleIndicator) {
        if (!m_indicator)
            m_indicator = new StaleDataIndicator(this);
        // The stale line's model is rebuilt from the state and the current wall clock on every
        // update.
        m_indicator->setModel(quillpane::staleIndicator(state, std::chrono::system_clock::now()));
    } else {
        discard(m_indicator);
    }
    if (m_plan.actionsBar) {
        if (!m_divider) {
            m_divider = new Divider;
            m_divider->setParent(this);
        }
        if (!m_cardActions)
            m_cardActions = new CardActionsBar(m_actionServices, this);
        // The bar dereferences the card's actions; the plan from planContent asks for the bar only
        // when those actions exist and are non-empty.
        m_cardActions->setActions(*state.actions, state.config);
    } else {
        discard(m_divider);
        discard(m_cardActions);
    }
}

// Removes the grid when it is not wanted, and otherwise creates it once with the grid spacing.
void CardContentView::ensureGrid(QWidget *&grid, bool wanted)
{
    if (!wanted) {
        discard(grid);
        return;
    }
    if (grid)
        return;
    grid = new QWidget(this);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(kGridSpacing);
    layout->setVerticalSpacing(kGridSpacing);
}

void CardContentView::fillGrid(QWidget *grid, const std::vector<QWidget *> &cells, int leadingEmpty)
{
    auto *layout = static_cast<QGridLayout *>(grid->layout());
    // Taking the layout items leaves their widgets alive as children of the grid.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    // Equal flexible columns: every planned column stretches alike, earlier wider grids'
    // columns are released.
    for (int c = 0; c < layout->columnCount(); ++c) {
        layout->setColumnStretch(c, 0);
        layout->setColumnMinimumWidth(c, 0);
    }
    for (int c = 0; c < m_plan.columns; ++c) {
        layout->setColumnStretch(c, 1);
        layout->setColumnMinimumWidth(c, kGridColumnMinimumWidth);
    }
    int slot = leadingEmpty;
    for (QWidget *row : cells) {
        // Cells may come from the content view or from the other grid.
        row->setParent(grid);
        // Cells share the width by stretch alone, so long texts don't widen their column.
        row->setSizePolicy(QSizePolicy::Ignored, row->sizePolicy().verticalPolicy());
        layout->addWidget(row, slot / m_plan.columns, slot % m_plan.columns);
        row->show();
        ++slot;
    }
    // The free cells of a short row hold empty transparent widgets: the layout only puts
    // its spacing between occupied cells, so without them the columns would differ.
    QList<QWidget *> blanks =
        grid->findChildren<QWidget *>(QStringLiteral("blank"), Qt::FindDirectChildrenOnly);
    // The row count rounds up. With 3 columns, 1 leading empty cell and one item, slot ends at 2
    // and there is 1 row: indices 0 and 2 get blanks and index 1 gets the item.
    const int rows = (slot + m_plan.columns - 1) / m_plan.columns;
    int used = 0;
    for (int index = 0; index < rows * m_plan.columns; ++index) {
        const bool occupied = index >= leadingEmpty && index < slot;
        if (occupied)
            continue;
        // Existing blanks are reused in order before new ones are made; any left over are deleted
        // below.
        QWidget *blank = used < blanks.size() ? blanks[used] : nullptr;
        if (!blank) {
            blank = new QWidget(grid);
            blank->setObjectName(QStringLiteral("blank"));
            blank->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        ++used;
        layout->addWidget(blank, index / m_plan.columns, index % m_plan.columns);
    }
    for (int i = used; i < blanks.size(); ++i)
        delete blanks[i];
}

void CardContentView::relayout()
{
    // at() requires an entry for every planned key, which updateItems has made.
    auto rowsOf = [this](const std::vector<PlannedItem> &items) {
        std::vector<QWidget *> rows;
        for (const PlannedItem &p : items)
            rows.push_back(m_entries.at(p.key).row);
        return rows;
    };
    ensureGrid(m_headGrid, !m_plan.gridHead.empty());
    ensureGrid(m_tailGrid, !m_plan.gridTail.empty());

    // Rows run in this order: result views, list rows, head grid, tail grid, full-width rows, then
    // the more line, stale line, divider and actions bar.
    Arrangement now;
    now.columns = m_plan.columns;
    now.head = rowsOf(m_plan.gridHead);
    now.tail = rowsOf(m_plan.gridTail);
    now.leadingEmpty = m_plan.tailLeadingEmpty;
    for (QWidget *w : { static_cast<QWidget *>(m_simple), static_cast<QWidget *>(m_error),
                        static_cast<QWidget *>(m_awaiting) })
        if (w)
            now.rows.push_back(w);
    for (QWidget *w : rowsOf(m_plan.list))
        now.rows.push_back(w);
    for (QWidget *w : { m_headGrid, m_tailGrid })
        if (w)
            now.rows.push_back(w);
    for (QWidget *w : rowsOf(m_plan.fullWidth))
        now.rows.push_back(w);
    for (QWidget *w : { static_cast<QWidget *>(m_more), static_cast<QWidget *>(m_indicator), static_cast<QWidget *>(m_divider),
                        static_cast<QWidget *>(m_cardActions) })
        if (w)
            now.rows.push_back(w);

    // An update that keeps every view in its place leaves the layouts alone.
    if (now == m_arrangement)
        return;
    // Cell positions depend on the column count, so a change in columns refills both grids.
    const bool columnsChanged = now.columns != m_arrangement.columns;
    if (m_headGrid && (columnsChanged || now.head != m_arrangement.head))
        fillGrid(m_headGrid, now.head, 0);
    if (m_tailGrid &&
        (columnsChanged || now.tail != m_arrangement.tail || now.leadingEmpty != m_arrangement.leadingEmpty))
        fillGrid(m_tailGrid, now.tail, now.leadingEmpty);
    if (now.rows != m_arrangement.rows) {
        // The main layout is emptied and rebuilt in the new order.
        while (QLayoutItem *item = m_layout->takeAt(0))
            delete item;
        for (QWidget *widget : now.rows) {
            // Rows that a grid had taken come back to this widget.
            if (widget->parentWidget() != this)
                widget->setParent(this);
            // This restores the Preferred width that fillGrid had replaced with Ignored.
            widget->setSizePolicy(QSizePolicy::Preferred, widget->sizePolicy().verticalPolicy());
            m_layout->addWidget(widget);
            widget->show();
        }
    }
    // Kept for comparison on the next update.
    m_arrangement = std::move(now);
}

} // namespace quillpane

#include "CardContentView.moc"
