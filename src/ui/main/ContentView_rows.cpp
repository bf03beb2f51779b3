// The list's rows: one per listed card, kept and updated in place as the card store changes,
// dragged and dropped to reorder, dimmed and badged in the hidden section.

#include "ui/main/ContentView.h"

#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "ui/main/CardDragPreview.h"
#include "ui/main/CardView.h"
#include "ui/main/ContentViewModel.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"

#include <QApplication>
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
class ContentView::Row : public QWidget
{
public:
    Row(ContentView *owner, const CardState &state, CardViewCallbacks callbacks, CardTileServices services)
        : QWidget(owner->m_listContent)
        , m_owner(owner)
        , m_shown(state)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *holder = new QWidget(this);
        m_holderLayout = new QVBoxLayout(holder);
        m_dimmer = new QWidget(holder);
        m_dimmerLayout = new QVBoxLayout(m_dimmer);
        m_tile = new CardView(state, std::move(callbacks), std::move(services), m_dimmer);
        m_dimmerLayout->addWidget(m_tile);
        m_holderLayout->addWidget(m_dimmer);
        placeMargins();
        layout->addWidget(holder);
        m_tile->installEventFilter(this);
        setAcceptDrops(true);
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
        m_tile->setCardState(state);
        heightChanged();
    }

    void setHiddenRow(bool hidden)
    {
        if (hidden == m_hiddenRow)
            return;
        m_hiddenRow = hidden;
        placeMargins();
        setAcceptDrops(!hidden);
        if (hidden) {
            auto *dim = new QGraphicsOpacityEffect(m_dimmer);
            dim->setOpacity(0.4);
            m_dimmer->setGraphicsEffect(dim);
            m_badge = new HiddenBadge(this);
            placeBadge();
            m_badge->show();
            m_badge->raise();
        } else {
            m_dimmer->setGraphicsEffect(nullptr);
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
            m_height = 2 * kHalfGap +
                (m_tile->hasHeightForWidth() ? m_tile->heightForWidth(inner) : m_tile->sizeHint().height());
            m_heightWidth = w;
            m_heightValid = true;
        }
        return QSize(m_tile->sizeHint().width() + 2 * kSideMargin, m_height);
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

    // New tiles come in batches of kRowsPerTurn, one batch per turn of the event loop: the
    // first ones show at once and a long list never holds the loop for long.
    std::vector<Row *> order;
    std::vector<bool> orderHidden;
    order.reserve(wanted.size());
    int built = 0;
    bool more = false;
    for (const auto &[state, hiddenRow] : wanted) {
        Row *row = nullptr;
        if (const auto found = m_rows.find(state->id); found != m_rows.end()) {
            row = found->second;
            row->setState(*state);
        } else if (built < kRowsPerTurn) {
            row = makeRow(*state);
            m_rows.emplace(state->id, row);
            ++built;
        } else {
            more = true;
            continue;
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
    if (more)
        scheduleSync();
}

void ContentView::tellTilesAccountChanged()
{
    for (const auto &[id, row] : m_rows)
        row->tile()->accountChanged();
}

ContentView::Row *ContentView::makeRow(const CardState &state)
{
    const Uuid id = state.id;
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
    auto *row = new Row(this, state, std::move(callbacks), std::move(services));
    return row;
}

void ContentView::updateSelectionOutline()
{
    for (const auto &[id, row] : m_rows) {
        const bool selected = m_selectedCardId == id;
        if (row->tile()->isSelected() != selected)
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
