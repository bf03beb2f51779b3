/*
 * Builds the Qt widgets of the notch's drop-down panel. NotchPanelView holds a scrolling column
 * with one NotchCardDetailView per pinned card, keyed by card id, and an empty-state block that
 * replaces the column when nothing is pinned. setCards reuses the detail views by id, rebuilds the
 * column only when the order changes, and caps the list height, so fittingHeight reports the
 * panel's natural height. Each detail view rebuilds its small header and body from a
 * NotchCardModel but keeps its item widgets across updates by ItemKey. Painting draws the black
 * notch shape with a handle, and each card as a faint rounded tile.
 */
#include "ui/surfaces/NotchPanelView.h"

#include "ui/agents/AgentDateFormatter.h"
#include "ui/agents/CostSparklineChart.h"
#include "ui/items/CardItemView.h"
#include "ui/main/CardContentView.h"
#include "ui/main/ContentViewModel.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/surfaces/ClearScrollArea.h"
#include "ui/surfaces/NotchCollapsedView.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// These add up to the panel's top margin, 36 + 4 + 4 + 12 = 56 px, which leaves the notch block
// and the handle above the list; 10 px stays free below.
constexpr int kTopBlock = 36;
constexpr int kHandleTop = 4;
constexpr int kHandleHeight = 4;
constexpr int kHandleBottom = 12;
constexpr int kBottomSpace = 10;

// The panel is always dark: text in white at the usual hierarchy.
QColor primaryText()
{
    return Qt::white;
}
QColor secondaryText()
{
    return withAlpha(Qt::white, 0.6);
}
QColor tertiaryText()
{
    return withAlpha(Qt::white, 0.35);
}

QLabel *label(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Plain text, so card text is never read as rich text. The label belongs to the parent passed
    // in.
    l->setTextFormat(Qt::PlainText);
    l->setFont(pixelFont(pixels, weight));
    setLabelColor(l, colour);
    return l;
}

QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

// An item of a simple kind: its symbol, its title and its value on one line.
class PlainRow : public QWidget
{
    Q_OBJECT
public:
    explicit PlainRow(QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Starts with no symbol; setItem hides it or sets one.
        m_icon = new SymbolView({}, 9, systemColor(SystemColor::secondary), this, 14);
        m_title = new ElidedLabel(this);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(pixelFont(11, QFont::Normal));
        setLabelColor(m_title, secondaryText());
        // Elided like the title: an unbroken value (a URL, a hash) never widens the card.
        m_value = new ElidedLabel(this);
        m_value->setFont(pixelFont(11, QFont::Medium));
        setLabelColor(m_value, primaryText());
        row->addWidget(m_icon);
        // The title takes the spare width with stretch 1, and the value keeps its own width.
        row->addWidget(m_title, 1);
        row->addWidget(m_value);
    }

    void setItem(const CardData &item)
    {
        // An item without an icon hides the symbol, so the title starts at the row's left edge.
        m_icon->setVisible(item.icon.has_value());
        if (item.icon)
            m_icon->setSymbol(*item.icon);
        m_title->setText(qstr(item.title));
        m_value->setText(qstr(item.formattedValue()));
    }

private:
    SymbolView *m_icon;
    ElidedLabel *m_title;
    ElidedLabel *m_value;
};

// A wrapped text takes the width the card gives it: a word longer than that line (a URL, a
// token) is cut at the card's margin instead of widening the card past the panel.
void takeGivenWidth(QLabel *label)
{
    label->setWordWrap(true);
    QSizePolicy policy = label->sizePolicy();
    // With an Ignored horizontal policy the layout disregards the label's width hint and gives it
    // whatever width is available.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

// How high an item view may be in the panel: images and codes at most 120, a map exactly 250.
void limitHeight(QWidget *view, std::optional<ItemViewKind> kind)
{
    // Any other kind keeps its natural height. This is applied only when a view is created, so a
    // reused view keeps its limit.
    if (kind == itemViewKind(CardValueType::image) || kind == itemViewKind(CardValueType::qrcode))
        view->setMaximumHeight(120);
    else if (kind == itemViewKind(CardValueType::map))
        view->setFixedHeight(250);
}

} // namespace

NotchCardDetailView::NotchCardDetailView(const AgentDateFormatter &dates, const ItemViewServices &items,
                                         QWidget *parent)
    : QWidget(parent)
    , m_dates(dates)
    , m_itemServices(items)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(8);
}

CardItemView *NotchCardDetailView::itemView(const ItemKey &key) const
{
    const auto it = m_items.find(key);
    // A plain row is not a CardItemView, so its key gives null just like an unknown key.
    return it == m_items.end() ? nullptr : dynamic_cast<CardItemView *>(it->second);
}

void NotchCardDetailView::setCard(const CardState &state, const NotchCardModel &model, AgentTime now)
{
    // Only a changed card or changed metrics rebuild the small header and body.
    if (m_fed && model == m_model && !contentView::tileNeedsUpdate(m_state, state))
        return;
    // The panel is measured right after this, before the layouts' deferred requests run: the
    // size the list keeps for this card is dropped at once.
    const auto remeasure = qScopeGuard([this] { updateGeometry(); });
    m_fed = true;
    m_state = state;
    m_model = model;
    // Header and body are small and rebuilt; item views are kept across updates.
    for (const auto &[key, view] : m_items)
        view->setParent(nullptr);
    delete m_header;
    delete m_body;
    m_header = nullptr;
    m_body = nullptr;

    // Item results set header to false, so only the other results and agent cards get this row.
    if (model.header) {
        m_header = new QWidget(this);
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new SymbolView(model.sourceSymbol, 11, systemColor(SystemColor::secondary), m_header));
        auto *name = new ElidedLabel(m_header);
        name->setTextFormat(Qt::PlainText);
        name->setFont(pixelFont(12, QFont::DemiBold));
        setLabelColor(name, primaryText());
        name->setText(qstr(model.name));
        row->addWidget(name, 1);
        // A spinner replaces the age while loading; without an update time the row has neither.
        if (model.loading)
            row->addWidget(new ActivityIndicator(7, m_header, 14)); // half size in a 14-point frame
        else if (model.updated)
            row->addWidget(label(qstr(m_dates.relativeTime(AgentTime(*model.updated), now)), 9, QFont::Normal,
                                 tertiaryText(), m_header));
        m_column->addWidget(m_header);
        m_header->show();
    }

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_body);
    // Shown now, not on the layout's deferred show: the panel is measured before the loop turns.
    m_body->show();

    if (const auto &agent = model.agent) {
        body->setSpacing(6);
        const AdaptiveColor secondary { secondaryText(), secondaryText() };
        const AdaptiveColor tertiary { tertiaryText(), tertiaryText() };
        // A symbol and its text, side by side.
        const auto marked = [this](const char *symbol, const AdaptiveColor &colour, QLabel *text, int spacing) {
            auto *pair = new QHBoxLayout;
            pair->setSpacing(spacing);
            pair->addWidget(new SymbolView(symbol, 9, colour, m_body));
            pair->addWidget(text);
            return pair;
        };
        auto *first = new QHBoxLayout;
        first->setSpacing(12);
        const AdaptiveColor dotColour =
            agent->active ? systemColor(SystemColor::green) : systemColor(SystemColor::gray);
        auto *activityRow = new QHBoxLayout;
        activityRow->setSpacing(4);
        activityRow->addWidget(new SymbolView("circle.fill", 6, dotColour, m_body));
        activityRow->addWidget(label(agent->active ? QStringLiteral("Active") : QStringLiteral("Idle"), 10,
                                     QFont::Medium,
                                     agent->active ? systemColor(SystemColor::green).dark : secondaryText(), m_body));
        first->addLayout(activityRow);
        first->addLayout(marked("dollarsign.circle.fill", secondary,
                                label(qstr(agent->cost), 11, QFont::Medium, primaryText(), m_body), 3));
        first->addLayout(marked("number.circle.fill", secondary,
                                label(qstr(agent->tokens), 11, QFont::Medium, primaryText(), m_body), 3));
        // The stretch keeps the three groups packed to the left.
        first->addStretch(1);
        body->addLayout(first);
        if (agent->activity == NotchAgentSection::Activity::session) {
            QHBoxLayout *row =
                marked("message", tertiary, label(qstr(agent->messages), 10, QFont::Normal, secondaryText(), m_body), 4);
            if (agent->sessionAge)
                row->addWidget(label(QStringLiteral("\u00B7 ") + qstr(*agent->sessionAge), 10, QFont::Normal,
                                     tertiaryText(), m_body));
            row->addStretch(1);
            body->addLayout(row);
        } else if (agent->activity == NotchAgentSection::Activity::lastActivity) {
            QHBoxLayout *row = marked(
                "clock", tertiary,
                label(QStringLiteral("Last: ") + qstr(m_dates.relativeTime(*agent->lastActivity, now)), 10,
                      QFont::Normal, tertiaryText(), m_body),
                4);
            row->addStretch(1);
            body->addLayout(row);
        }
        // Drawn only when some day cost more than zero, at a fixed height of 20.
        if (agent->sparkline) {
            auto *chart = new CostSparklineChart(m_body);
            chart->setData(agent->costs);
            chart->setFixedHeight(20);
            body->addWidget(chart);
        }
        return;
    }

    body->setSpacing(4);
    switch (model.result) {
    case ContentPlan::Result::items: {
        const auto &items = state.result.asStructured()->items;
        std::map<ItemKey, QWidget *> kept;
        for (const NotchItem &planned : model.items) {
            // planned.index comes from this same state's items and is below the shown count, so it
            // is in range.
            const CardData &item = items[planned.index];
            QWidget *view = nullptr;
            if (const auto it = m_items.find(planned.key); it != m_items.end()) {
                // A view of another kind is replaced.
                const bool plain = dynamic_cast<PlainRow *>(it->second) != nullptr;
                // A plain row is reused only for a plain plan, and an item view only for a view
                // plan. The entry is erased either way, so whatever stays in m_items below was not
                // planned.
                if (plain == !planned.view)
                    view = it->second;
                else
                    delete it->second;
                m_items.erase(it);
            }
            if (!view) {
                if (planned.view)
                    view = createItemView(*planned.view, m_itemServices);
                else
                    view = new PlainRow(nullptr);
                limitHeight(view, planned.view);
            }
            // The widget's dynamic type picks which setter feeds it.
            if (auto *plain = dynamic_cast<PlainRow *>(view))
                plain->setItem(item);
            else
                static_cast<CardItemView *>(view)->setCard(item);
            // Reparented because its earlier body was deleted above.
            view->setParent(m_body);
            body->addWidget(view);
            view->show();
            kept.emplace(planned.key, view);
        }
        if (model.overflow > 0)
            body->addWidget(
                label(qstr(overflowText(model.overflow)), 9, QFont::Normal, tertiaryText(), m_body));
        // Views whose keys dropped out of the plan are deleted, and the kept set becomes the new
        // map.
        for (const auto &[key, view] : m_items)
            delete view;
        m_items = std::move(kept);
        return;
    }
    case ContentPlan::Result::simple: {
        auto *text = label(qstr(model.text), 13, QFont::Medium, primaryText(), m_body);
        takeGivenWidth(text);
        // The text is capped at two lines of its own font; the error message below gets the same
        // cap.
        text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2);
        body->addWidget(text);
        break;
    }
    case ContentPlan::Result::error: {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(
            new SymbolView("exclamationmark.triangle.fill", 10, systemColor(SystemColor::red), m_body));
        auto *message = label(qstr(model.text), 10, QFont::Normal,
                              withAlpha(systemColor(SystemColor::red).dark, 0.8), m_body);
        takeGivenWidth(message);
        message->setMaximumHeight(QFontMetrics(message->font()).lineSpacing() * 2);
        row->addWidget(message, 1);
        body->addLayout(row);
        break;
    }
    case ContentPlan::Result::awaitingPush:
        body->addWidget(label(qstr(model.text), 10, QFont::Normal, tertiaryText(), m_body));
        break;
    }
    // A result without items has nothing to reuse, so every kept item view is deleted.
    for (const auto &[key, view] : m_items)
        delete view;
    m_items.clear();
}

void NotchCardDetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The tile is 8% white on the black panel, with corners of radius 10.
    painter.setBrush(withAlpha(Qt::white, 0.08));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

NotchPanelView::NotchPanelView(double panelWidth, ItemViewServices items, QWidget *parent)
    : QWidget(parent)
    , m_dates(std::make_unique<AgentDateFormatter>())
    , m_items(items)
{
    setFixedWidth(static_cast<int>(panelWidth));
    // Translucent, so the area outside the notch shape that paintEvent fills stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Its item views pick their colours from the palette they inherit: the notch's, never the theme's.
    setPalette(notchPalette());
    auto *column = new QVBoxLayout(this);
    // Top 56 and bottom 10 px around the list, with no spacing between the list and the empty
    // state.
    column->setContentsMargins(0, kTopBlock + kHandleTop + kHandleHeight + kHandleBottom, 0, kBottomSpace);
    column->setSpacing(0);

    m_scroll = new ClearScrollArea(this);
    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(10, 20, 10, 4);
    m_listColumn->setSpacing(6);
    m_scroll->setContent(m_list);
    column->addWidget(m_scroll);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(20, 20, 20, 20);
    empty->setSpacing(8);
    empty->addWidget(
        new SymbolView("pin.slash", 20, AdaptiveColor { secondaryText(), secondaryText() }, m_empty), 0,
        Qt::AlignHCenter);
    auto *title = label(QStringLiteral("No pinned cards"), 12, QFont::Normal, secondaryText(), m_empty);
    auto *hint = label(QStringLiteral("Right-click a card \u2192 Pin to Notch"), 10, QFont::Normal,
                       tertiaryText(), m_empty);
    title->setAlignment(Qt::AlignCenter);
    hint->setAlignment(Qt::AlignCenter);
    empty->addWidget(title);
    empty->addWidget(hint);
    column->addWidget(m_empty);
    // The scroll area starts hidden, so a fresh panel shows the empty state until setCards runs.
    m_scroll->hide();
}

NotchPanelView::~NotchPanelView() = default;

NotchCardDetailView *NotchPanelView::detail(const Uuid &cardId) const
{
    const auto it = m_details.find(cardId);
    return it == m_details.end() ? nullptr : it->second;
}

bool NotchPanelView::showsEmptyState() const
{
    // isHidden reads the widget's own flag, so this stays accurate while the panel window itself
    // is closed.
    return !m_empty->isHidden();
}

void NotchPanelView::setCards(const std::vector<CardState> &states,
                              const std::map<std::string, AgentMetrics> &metrics, AgentTime now)
{
    std::vector<Uuid> order;
    std::map<Uuid, NotchCardDetailView *> kept;
    for (const CardState *state : notchPinnedCards(states)) {
        NotchCardDetailView *view = nullptr;
        // Existing views are reused by card id and taken out of m_details, so what remains there
        // afterwards are cards no longer pinned.
        if (const auto it = m_details.find(state->id); it != m_details.end()) {
            view = it->second;
            m_details.erase(it);
        } else {
            view = new NotchCardDetailView(*m_dates, m_items, m_list);
        }
        // Called for every card; setCard returns early when neither the model nor the state
        // changed.
        view->setCard(*state, notchCardModel(*state, metrics, now), now);
        order.push_back(state->id);
        kept.emplace(state->id, view);
    }
    for (const auto &[id, view] : m_details)
        delete view;
    m_details = std::move(kept);
    // The column is rebuilt only when the order changes. takeAt gives up layout items, and
    // deleting them leaves the detail widgets alive.
    if (order != m_order) {
        m_order = order;
        while (QLayoutItem *item = m_listColumn->takeAt(0))
            delete item;
        for (const Uuid &id : m_order) {
            m_listColumn->addWidget(m_details.at(id));
            m_details.at(id)->show();
        }
    }
    m_empty->setVisible(m_order.empty());
    m_scroll->setVisible(!m_order.empty());
    // At most 350 pt of cards; more scroll.
    m_list->adjustSize();
    // A list hint of 500 gives 350 with scrolling; 200 stays 200.
    m_scroll->setFixedHeight(std::min(m_list->sizeHint().height(), kNotchListMaxHeight));
    adjustSize();
}

int NotchPanelView::fittingHeight() const
{
    // The column's hidden child is not counted, so a list of 200 gives 56 + 200 + 10 = 266.
    return sizeHint().height();
}

void NotchPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(notchShape(bounds, kBottomRadius), Qt::black);
    // The handle below the notch block.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, 0.3));
    // The handle is 32 wide, centred, at y = 36 + 4 = 40, 4 high, with corners of radius 2.
    painter.drawRoundedRect(QRectF(bounds.center().x() - 16, kTopBlock + kHandleTop, 32, kHandleHeight), 2,
                            2);
}

} // namespace quillpane

#include "NotchPanelView.moc"
