// The list's rows: one per listed card, kept and updated in place as the card store changes,
// dragged and dropped to reorder, dimmed and badged in the hidden section.

#include "ui/main/ContentView.h"

#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "platform/RunLater.h"
#include "ui/main/CardDragPreview.h"
#include "ui/main/CardView.h"
#include "ui/main/ContentViewModel.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// "hidden" on a faint capsule, over the top trailing corner of a hidden card's tile.
class HiddenBadge : public QWidget
{
    Q_OBJECT
public:
    explicit HiddenBadge(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(pixelFont(9, QFont::Medium, font()));
        const QFontMetrics metrics(font());
        setFixedSize(metrics.horizontalAdvance(text()) + 8, metrics.height() + 4);
    }
    static QString text() { return QStringLiteral("hidden"); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = resolvedColor(systemColor(SystemColor::secondary), *this);
        fill.setAlphaF(fill.alphaF() * 0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF box(rect());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(resolvedColor(systemColor(SystemColor::secondary), *this));
        p.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

// One card's row: the tile with 20 points on either side. A visible row selects its card on a
// click, can be dragged and takes drops; a hidden row is dimmed and badged and does neither.
// The tile itself is built only once the row comes near what the list shows; until then the row
// holds the card's state and the room its tile will probably take.
class ContentView::Row : public QWidget
{
    Q_OBJECT
public:
    Row(ContentView *owner, const CardState &state)
        : QWidget(owner->m_listContent)
        , m_owner(owner)
        , m_shown(state)
    {
        setAcceptDrops(true);
    }

    void buildTile(CardViewCallbacks callbacks, CardTileServices services)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *holder = new QWidget(this);
        m_holderLayout = new QVBoxLayout(holder);
        m_dimmer = new QWidget(holder);
        m_dimmerLayout = new QVBoxLayout(m_dimmer);
        m_tile = new CardView(m_shown, std::move(callbacks), std::move(services), m_dimmer);
        m_dimmerLayout->addWidget(m_tile);
        m_holderLayout->addWidget(m_dimmer);
        placeMargins();
        applyDimming();
        layout->addWidget(holder);
        m_tile->installEventFilter(this);
        // Children added to a shown row stay hidden until shown themselves.
        holder->show();
        if (m_badge)
            m_badge->raise();
        // Laid out now, so the tile follows the row's size from its first resize on.
        layout->activate();
        m_heightValid = false;
        updateGeometry();
    }

    CardView *tile() const { return m_tile; }
    const Uuid &id() const { return m_shown.id; }
    bool isHiddenRow() const { return m_hiddenRow; }
    HiddenBadge *badge() const { return m_badge; }

    void setState(const CardState &state)
    {
        if (!contentView::tileNeedsUpdate(m_shown, state))
            return;
        m_shown = state;
        if (m_tile)
            m_tile->setCardState(state);
        heightChanged();
    }

    void setHiddenRow(bool hidden)
    {
        if (hidden == m_hiddenRow)
            return;
        m_hiddenRow = hidden;
        setAcceptDrops(!hidden);
        if (m_tile) {
            placeMargins();
            applyDimming();
        }
        if (hidden) {
            m_badge = new HiddenBadge(this);
            placeBadge();
            m_badge->show();
            m_badge->raise();
        } else {
            delete m_badge;
            m_badge = nullptr;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_tile) {
            // The tile lays itself out again after any change inside it.
            if (event->type() == QEvent::LayoutRequest)
                heightChanged();
            else if (event->type() == QEvent::Enter)
                m_owner->tileEntered(m_tile);
            else if (event->type() == QEvent::MouseButtonPress)
                pressed(static_cast<QMouseEvent *>(event));
            else if (event->type() == QEvent::MouseMove)
                return moved(static_cast<QMouseEvent *>(event));
        }
        return QWidget::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        pressed(event);
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override { moved(event); }
    // A row's height for the list's fixed width is worked out here and kept until something
    // inside it asks for a new layout, so a change in one tile lays out that tile alone and not
    // every row of the list again.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override
    {
        const int w = width() > 0 ? width() : m_owner->m_scroll->viewport()->width();
        if (!m_heightValid || m_heightWidth != w) {
            const int inner = std::max(0, w - 2 * kSideMargin);
            if (!m_tile)
                m_height = 2 * kHalfGap + estimatedTileHeight(m_shown);
            else
                m_height = 2 * kHalfGap +
                    (m_tile->hasHeightForWidth() ? m_tile->heightForWidth(inner) : m_tile->sizeHint().height());
            m_heightWidth = w;
            m_heightValid = true;
        }
        return QSize((m_tile ? m_tile->sizeHint().width() : 0) + 2 * kSideMargin, m_height);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            heightChanged();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeBadge();
        if (event->size().width() != m_heightWidth)
            updateGeometry();
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!m_hiddenRow && event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!m_hiddenRow && event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!m_hiddenRow && m_owner->handleDrop(*event->mimeData(), m_shown.id)) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

private:
    void pressed(QMouseEvent *event)
    {
        if (m_hiddenRow || event->button() != Qt::LeftButton)
            return;
        m_pressPos = event->globalPosition().toPoint();
        m_pressing = true;
        m_owner->select(m_shown.id);
        m_owner->m_scroll->setFocus(Qt::MouseFocusReason);
    }

    bool moved(QMouseEvent *event)
    {
        if (m_hiddenRow || !m_pressing || !(event->buttons() & Qt::LeftButton))
            return false;
        if ((event->globalPosition().toPoint() - m_pressPos).manhattanLength() <
            QApplication::startDragDistance())
            return false;
        m_pressing = false;
        startDrag();
        return true;
    }

    void startDrag()
    {
        auto *mime = new QMimeData;
        mime->setText(QString::fromStdString(m_shown.id.toString()));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        CardDragPreview preview(m_shown);
        const QPixmap image = preview.pixmap();
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(CardDragPreview::kShadowMargin + 20, image.height() / 2));
        // The drag runs its own event loop, in which the list may drop this row (its card
        // hidden or deleted meanwhile); the row is then only retired and goes once the drag is over.
        ContentView *owner = m_owner;
        owner->m_draggingRow = this;
        drag->exec(Qt::MoveAction);
        owner->m_draggingRow = nullptr;
        if (owner->m_draggedRowRetired) {
            owner->m_draggedRowRetired = false;
            deleteLater();
        }
    }

    void heightChanged()
    {
        if (!m_heightValid)
            return;
        m_heightValid = false;
        updateGeometry();
    }

    // The margins around the tile lie inside the dimmer on a visible row, so the tile's shadow
    // may paint into them (a child paints only within its parent). A dimmed row's tile must sit
    // at the dimmer's origin instead: an effect inside an effect is drawn displaced otherwise.
    void placeMargins()
    {
        const QMargins around(kSideMargin, kHalfGap, kSideMargin, kHalfGap);
        m_holderLayout->setContentsMargins(m_hiddenRow ? around : QMargins());
        m_dimmerLayout->setContentsMargins(m_hiddenRow ? QMargins() : around);
    }

    // An unbuilt tile's height, as tiles of the card's kind usually lay out: the name line and
    // either the awaiting note, one value, or a line per item.
    static int estimatedTileHeight(const CardState &state)
    {
        if (const auto *structured = state.result.asStructured())
            return 138 + 28 * static_cast<int>(std::min<std::size_t>(structured->items.size(), 8));
        if (state.result.asSimple())
            return 94;
        return 130;
    }

    void applyDimming()
    {
        if (m_hiddenRow) {
            auto *dim = new QGraphicsOpacityEffect(m_dimmer);
            dim->setOpacity(0.4);
            m_dimmer->setGraphicsEffect(dim);
        } else {
            m_dimmer->setGraphicsEffect(nullptr);
        }
    }

    void placeBadge()
    {
        if (m_badge)
            m_badge->move(width() - 24 - m_badge->width(), kHalfGap + 6);
    }

    ContentView *m_owner;
    CardState m_shown;
    QWidget *m_dimmer = nullptr;
    QVBoxLayout *m_holderLayout = nullptr;
    QVBoxLayout *m_dimmerLayout = nullptr;
    CardView *m_tile = nullptr;
    HiddenBadge *m_badge = nullptr;
    bool m_hiddenRow = false;
    mutable bool m_heightValid = false;
    mutable int m_heightWidth = -1;
    mutable int m_height = 0;
    bool m_pressing = false;
    QPoint m_pressPos;
};

void ContentView::syncRows()
{
    m_syncPending = false;
    m_rowsStale = false;
    const std::vector<CardState> &states = m_cards.cardStates();
    const bool empty = contentView::showsEmptyState(states);
    m_emptyState->setVisible(empty);
    m_scroll->setVisible(!empty);

    const auto visible = contentView::visibleCardStates(states);
    const auto hidden = contentView::hiddenCardStates(states);
    const bool hiddenSection = contentView::showsHiddenSection(m_showHiddenCards, hidden.size());

    std::vector<std::pair<const CardState *, bool>> wanted;
    wanted.reserve(visible.size() + hidden.size());
    for (const CardState *state : visible)
        wanted.emplace_back(state, false);
    if (hiddenSection) {
        for (const CardState *state : hidden)
            wanted.emplace_back(state, true);
    }

    // Rows of cards that are no longer listed go; the others are kept and updated in place.
    std::vector<Uuid> wantedIds;
    wantedIds.reserve(wanted.size());
    for (const auto &entry : wanted)
        wantedIds.push_back(entry.first->id);
    std::sort(wantedIds.begin(), wantedIds.end());
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (std::binary_search(wantedIds.begin(), wantedIds.end(), it->first)) {
            ++it;
            continue;
        }
        m_listLayout->removeWidget(it->second);
        it->second->hide();
        if (it->second == m_draggingRow)
            m_draggedRowRetired = true;
        else
            it->second->deleteLater();
        it = m_rows.erase(it);
    }

    // Every listed card gets its row at once; its tile waits until the row comes near the
    // viewport (buildTilesNearView).
    std::vector<Row *> order;
    std::vector<bool> orderHidden;
    order.reserve(wanted.size());
    for (const auto &[state, hiddenRow] : wanted) {
        Row *row = nullptr;
        if (const auto found = m_rows.find(state->id); found != m_rows.end()) {
            row = found->second;
            row->setState(*state);
        } else {
            row = new Row(this, *state);
            m_rows.emplace(state->id, row);
        }
        row->setHiddenRow(hiddenRow);
        order.push_back(row);
        orderHidden.push_back(hiddenRow);
    }

    // The layout is header, visible rows, hidden divider, hidden title, hidden rows, stretch;
    // widgets are moved only when that sequence changed.
    std::vector<QWidget *> desired { m_header };
    bool dividerPlaced = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (orderHidden[i] && !dividerPlaced) {
            desired.insert(desired.end(), { m_hiddenDivider, m_hiddenTitle });
            dividerPlaced = true;
        }
        desired.push_back(order[i]);
    }
    if (!dividerPlaced)
        desired.insert(desired.end(), { m_hiddenDivider, m_hiddenTitle });
    std::vector<QWidget *> current;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (QWidget *widget = m_listLayout->itemAt(i)->widget())
            current.push_back(widget);
    }
    if (current != desired) {
        for (QWidget *widget : current)
            m_listLayout->removeWidget(widget);
        for (std::size_t i = 0; i < desired.size(); ++i)
            m_listLayout->insertWidget(static_cast<int>(i), desired[i]);
    }
    for (Row *row : order)
        row->setVisible(true);
    m_hiddenDivider->setVisible(hiddenSection);
    m_hiddenTitle->setVisible(hiddenSection);
    updateHeader();
    updateSelectionOutline();
    buildTilesNearView();
    // Once the rows have taken their new places.
    runLater(this, [this] { syncHoverToPointer(); });
}

void ContentView::tileEntered(const CardView *entered)
{
    for (const auto &[id, row] : m_rows) {
        if (row->tile() && row->tile() != entered)
            row->tile()->setHovering(false);
    }
}

void ContentView::syncHoverToPointer()
{
    if (!isVisible())
        return;
    // The tile holding the widget under the pointer, if any.
    const CardView *hovered = nullptr;
    for (QWidget *w = QApplication::widgetAt(QCursor::pos()); w && !hovered; w = w->parentWidget())
        hovered = qobject_cast<const CardView *>(w);
    for (const auto &[id, row] : m_rows) {
        if (CardView *tile = row->tile())
            tile->setHovering(tile == hovered);
    }
}

void ContentView::scheduleTileBuild()
{
    if (m_tileBuildPending || !isVisible())
        return;
    m_tileBuildPending = true;
    runLater(this, [this] {
        if (m_tileBuildPending)
            buildTilesNearView();
    });
}

void ContentView::buildTilesNearView()
{
    m_tileBuildPending = false;
    // Once every row has its tile a scroll or resize has nothing to build: no layout pass.
    const bool allBuilt = std::all_of(m_rows.begin(), m_rows.end(), [](const auto &entry) { return entry.second->tile(); });
    if (allBuilt || !isVisible() || m_scroll->isHidden())
        return;
    // Rows are placed where they are now (built ones at their real height, the others at an
    // estimate); the list then settles again as new tiles take their own height.
    const auto place = [this] {
        if (layout())
            layout()->activate();
        m_listLayout->activate();
        // The scroll area gives the list its new height when asked to lay it out.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
    };
    const auto viewport = [this] { return std::max(m_scroll->viewport()->height(), 1); };
    const auto top = [this] { return -m_listContent->y(); };
    const auto unbuiltWithin = [this](int from, int to) {
        std::vector<Row *> rows;
        for (const auto &[id, row] : m_rows) {
            if (!row->tile() && row->isVisibleTo(m_listContent) && row->y() < to && row->y() + row->height() > from)
                rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(), [](const Row *a, const Row *b) { return a->y() < b->y(); });
        return rows;
    };
    // Whatever is in view is built at once, until the view holds no placeholder.
    for (;;) {
        place();
        const std::vector<Row *> rows = unbuiltWithin(top(), top() + viewport());
        if (rows.empty())
            break;
        for (Row *row : rows)
            buildTile(row);
    }
    // One viewport height above and below follows, a batch per turn of the event loop, so a
    // scroll finds its tiles ready and a long list never holds the loop for long.
    const std::vector<Row *> near = unbuiltWithin(top() - viewport(), top() + 2 * viewport());
    for (std::size_t i = 0; i < near.size() && i < static_cast<std::size_t>(kRowsPerTurn); ++i)
        buildTile(near[i]);
    if (!near.empty()) {
        place();
        scheduleTileBuild();
    }
}

void ContentView::tellTilesAccountChanged()
{
    for (const auto &[id, row] : m_rows) {
        if (row->tile())
            row->tile()->accountChanged();
    }
}

void ContentView::buildTile(Row *row)
{
    const Uuid id = row->id();
    CardViewCallbacks callbacks;
    callbacks.onRefresh = [this, id] {
        refreshCard(id);
    };
    callbacks.onDelete = [this, id] {
        deleteCard(id);
    };
    callbacks.onToggleMenuBar = [this, id] {
        toggleMenuBar(id);
    };
    if (m_presentCardSheet)
        callbacks.onEdit = [this, id] {
            showEditSheet(id);
        };
    // A hidden card's tile offers the same action, which unhides it.
    callbacks.onHide = [this, id] {
        if (const CardConfig *config = m_cards.config(id))
            setHidden(id, !config->hidden);
    };
    // Tiles read and change the same managers as this view.
    CardTileServices services;
    services.isLoggedIn = [this] {
        return m_settings.isLoggedIn();
    };
    services.currentWorkspaceId = [this] {
        return m_settings.currentWorkspaceId();
    };
    services.updateCard = [this](const CardConfig &config) {
        m_cards.updateCard(config);
    };
    services.reauthorizeFileAccess = m_pull.reauthorizeFileAccess;
    services.desktopPins = m_desktopPins;
    services.uploader = m_uploader;
    services.actions = m_actions;
    services.items = m_items;
    row->buildTile(std::move(callbacks), std::move(services));
    if (m_selectedCardId == id)
        row->tile()->setSelected(true);
}

void ContentView::updateSelectionOutline()
{
    for (const auto &[id, row] : m_rows) {
        const bool selected = m_selectedCardId == id;
        if (row->tile() && row->tile()->isSelected() != selected)
            row->tile()->setSelected(selected);
    }
}

void ContentView::select(const std::optional<Uuid> &id)
{
    m_selectedCardId = id;
    updateSelectionOutline();
    if (id) {
        if (const auto it = m_rows.find(*id); it != m_rows.end())
            m_scroll->ensureWidgetVisible(it->second, 0, 0);
    }
}

CardView *ContentView::cardView(const Uuid &id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second->tile();
}

QWidget *ContentView::cardRow(const Uuid &id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second;
}

std::vector<Uuid> ContentView::rowOrder() const
{
    std::vector<Uuid> out;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto *row = dynamic_cast<Row *>(m_listLayout->itemAt(i)->widget()))
            out.push_back(row->id());
    }
    return out;
}

} // namespace quillpane

#include "ContentView_rows.moc"
