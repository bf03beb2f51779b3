/*
 * A modal sheet listing, card by card, the tray items that can be switched on and off. It shows a
 * count of enabled items against the limit and has a Hide All button. cardStatesChanged rebuilds
 * the model from the card states each time they change: rows are matched by key and reused, new
 * rows are created, rows whose keys vanished are deleted, and the list widget is rebuilt only when
 * the order of keys differs. A flipped switch, or a watched value that has changed so the switch
 * should follow, becomes an updated card config sent through updateCard.
 */
#include "ui/surfaces/MenuBarManagerView.h"

#include "model/ValueTextContext.h"
#include "platform/RunLater.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SymbolView.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// A small on/off switch: a pill with a knob.
class MiniSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    // Checkable, so a click flips its state and emits toggled. The fixed 26 × 15 size is what the
    // paint geometry assumes.
    explicit MiniSwitch(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(26, 15);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor on = resolvedColor(systemColor(SystemColor::blue), *this);
        const QColor off = withAlpha(resolvedColor(systemColor(SystemColor::secondary), *this), 0.35);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? on : off);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob is the track's height less 3, inset 1.5 from the edge. On the 25 × 14 track
        // from 0.5 it is 11 px wide, at x 2 when off and at 25.5 − 11 − 1.5 = 13 when on.
        const qreal knob = track.height() - 3;
        const qreal x = isChecked() ? track.right() - knob - 1.5 : track.left() + 1.5;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    }
};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

} // namespace

MenuBarManagerView::Row::Row(const MenuBarRow &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *row = new QHBoxLayout(this);
    // Names and values are cut to the row, so a long one never pushes the switch out of view.
    m_label = new ElidedLabel(this);
    // Header rows hold only the bold card label over a tinted background. No switch or detail line
    // is created for them, and setOn is not called.
    if (model.kind() == MenuBarRow::Kind::header) {
        row->setContentsMargins(16, 8, 16, 8);
        m_label->setFont(pixelFont(13, QFont::DemiBold));
        row->addWidget(m_label, 1);
        setModel(model);
        return;
    }
    const bool defaultRow = model.kind() == MenuBarRow::Kind::defaultRow;
    // Switch rows are indented by 16 + 6 + 10 to leave room for the 6 px status dot painted at x
    // 16, plus a 10 px gap.
    row->setContentsMargins(16 + 6 + 10, defaultRow ? 10 : 6, 16, defaultRow ? 10 : 6);
    row->setSpacing(10);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    m_label->setFont(defaultRow ? pixelFont(13, QFont::DemiBold) : pixelFont(12, QFont::Normal));
    text->addWidget(m_label);
    // Only rows that are not default rows get a detail line under the label.
    if (!defaultRow) {
        m_detail = new ElidedLabel(this);
        m_detail->setFont(pixelFont(11, QFont::Normal));
        text->addWidget(m_detail);
    }
    row->addLayout(text, 1);
    m_switch = new MiniSwitch(this);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setModel(model);
    // setOn sets the switch without emitting toggled, so building a row never writes a config.
    setOn(model.initialOn);
}

void MenuBarManagerView::Row::setModel(const MenuBarRow &model)
{
    m_model = model;
    m_label->setText(QString::fromStdString(model.label));
    if (m_detail) {
        // A row with no detail hides the line rather than showing empty text.
        m_detail->setVisible(model.detail.has_value());
        m_detail->setText(QString::fromStdString(model.detail.value_or(std::string())));
        setLabelColor(m_detail, resolvedColor(systemColor(SystemColor::secondary), *this));
    }
}

void MenuBarManagerView::Row::setOn(bool on)
{
    m_on = on;
    if (m_switch) {
        // Signals are blocked so that setting the switch from the model doesn't emit toggled and
        // go back through flip to updateCard.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(on);
    }
    update();
}

void MenuBarManagerView::Row::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_model.kind() == MenuBarRow::Kind::header) {
        painter.fillRect(rect(), withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.04));
        return;
    }
    // The status dot, left of the label.
    const QColor dot = m_on ? resolvedColor(systemColor(SystemColor::blue), *this)
                            : withAlpha(resolvedColor(systemColor(SystemColor::secondary), *this), 0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    // A 6 px dot, centred vertically at x 16, sits in the space the row's left margin leaves for
    // it.
    painter.drawEllipse(QRectF(16, height() / 2.0 - 3, 6, 6));
}

MenuBarManagerView::MenuBarManagerView(Services services, QWidget *parent)
    : QDialog(parent)
    , m_services(std::move(services))
{
    // An empty locale means the current one, fixed once at construction.
    if (m_services.locale.empty())
        m_services.locale = ValueTextContext::current().locale;
    setWindowTitle(QStringLiteral("Tray Items"));
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Tray Items"), header);
    title->setFont(pixelFont(13, QFont::Bold));
    m_count = new QLabel(header);
    m_count->setFont(pixelFont(11, QFont::Normal));
    titles->addWidget(title);
    titles->addWidget(m_count);
    headerRow->addLayout(titles, 1);
    m_hideAll = new QPushButton(QStringLiteral("Hide All"), header);
    m_done = new QPushButton(QStringLiteral("Done"), header);
    m_done->setDefault(true);
    headerRow->addWidget(m_hideAll);
    headerRow->addWidget(m_done);
    column->addWidget(header);
    column->addWidget(divider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(m_scroll, 1);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(40, 40, 40, 40);
    empty->setSpacing(12);
    empty->addWidget(
        new SymbolView("menubar.dock.rectangle", 32, systemColor(SystemColor::secondary), m_empty), 0,
        Qt::AlignHCenter);
    auto *emptyTitle = new QLabel(QStringLiteral("No configurable items"), m_empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto *emptyHint = new QLabel(
        QStringLiteral(
            "Add JSONPath extractions to your cards to control which items appear in the tray."),
        m_empty);
    emptyHint->setFont(pixelFont(11, QFont::Normal));
    emptyHint->setWordWrap(true);
    emptyHint->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle);
    empty->addWidget(emptyHint);
    column->addWidget(m_empty, 1);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_hideAll, &QPushButton::clicked, this, [this] { hideAll(); });
    // Fills the count, the size and the rows once from the current states.
    cardStatesChanged();
}

MenuBarManagerView::~MenuBarManagerView() = default;

const CardState *MenuBarManagerView::stateOf(const Uuid &cardId) const
{
    const auto &states = m_services.cardStates();
    const auto it =
        std::find_if(states.begin(), states.end(), [&](const CardState &s) { return s.id == cardId; });
    return it == states.end() ? nullptr : &*it;
}

std::vector<MenuBarManagerView::Row *> MenuBarManagerView::switchRows() const
{
    std::vector<Row *> rows;
    for (const MenuBarRow::Key &key : m_order)
        if (key.kind != MenuBarRow::Kind::header)
            rows.push_back(m_rows.at(key));
    return rows;
}

void MenuBarManagerView::cardStatesChanged()
{
    const std::vector<CardState> &states = m_services.cardStates();
    const int enabled = enabledItemCount(states);
    // An enabled count above kMaxMenuBarItems turns the count red, and Hide All is disabled when
    // nothing is enabled.
    m_count->setText(QString::fromStdString(countLine(enabled, kMaxMenuBarItems)));
    setLabelColor(
        m_count,
        resolvedColor(systemColor(enabled > kMaxMenuBarItems ? SystemColor::red : SystemColor::secondary),
                      *this));
    m_hideAll->setEnabled(enabled > 0);
    setFixedSize(kMenuBarSheetWidth, menuBarSheetHeight(states));
    // With no card states at all, the empty hint takes the list's place.
    m_empty->setVisible(states.empty());
    m_scroll->setVisible(!states.empty());

    std::vector<MenuBarRow::Key> order;
    std::map<MenuBarRow::Key, Row *> kept;
    std::vector<std::pair<Row *, bool>> followUps;
    for (const CardState &state : states) {
        // Keys are gathered in the order of the states and of each card's menuBarRows, and this
        // order decides the list.
        for (const MenuBarRow &model : menuBarRows(state, m_services.locale)) {
            order.push_back(model.key);
            Row *row = nullptr;
            // A known key reuses its row, which is taken out of m_rows. Whatever remains in m_rows
            // afterwards is exactly the set of rows whose keys vanished.
            if (const auto it = m_rows.find(model.key); it != m_rows.end()) {
                row = it->second;
                m_rows.erase(it);
                row->setModel(model);
                const std::optional<bool> watched = watchedValue(model, state);
                // Only a change in the watched value can move the switch. When the value differs
                // from last time and followedSwitch disagrees with the switch, the row is queued
                // to follow. An unchanged value leaves a switch the user set alone.
                if (watched != row->watched) {
                    row->watched = watched;
                    const bool follows = followedSwitch(model, state);
                    if (follows != row->isOn())
                        followUps.emplace_back(row, follows);
                }
            } else {
                // A new row is unparented until rebuild places it. A new key is never in the old
                // order, so rebuild always runs. The row records its watched value but is not
                // queued, so its first state comes from initialOn.
                row = new Row(model, nullptr);
                row->watched = watchedValue(model, state);
                if (QAbstractButton *toggle = row->toggle())
                    connect(toggle, &QAbstractButton::toggled, row, [this, row](bool on) { flip(*row, on); });
            }
            kept.emplace(model.key, row);
        }
    }
    // These rows belong to keys that no longer exist; they are deleted once control returns to the
    // event loop.
    for (auto &[key, row] : m_rows)
        row->deleteLater();
    m_rows = std::move(kept);
    // The list is rebuilt only when keys were added, removed or reordered. Otherwise the reused
    // rows stay where they are with updated models.
    if (order != m_order) {
        m_order = std::move(order);
        rebuild();
    }
    for (auto &[row, on] : followUps) {
        row->setOn(on);
        // Saved on the next turn: this runs inside the store's publish of the change.
        runLater(row, [this, row, on] {
            // The card's state is looked up again when the task runs. If the card is gone by then,
            // or flippedConfig returns nothing, nothing is saved.
            if (const CardState *state = stateOf(row->model().key.cardId))
                if (const auto config = flippedConfig(row->model(), state->config, on))
                    m_services.updateCard(*config);
        });
    }
}

void MenuBarManagerView::rebuild()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Uuid previous;
    bool first = true;
    for (const MenuBarRow::Key &key : m_order) {
        // A divider goes between the rows of two different cards and after the last row. An empty
        // order gets no divider.
        if (!first && key.cardId != previous)
            column->addWidget(divider(list));
        first = false;
        previous = key.cardId;
        Row *row = m_rows.at(key);
        // Reparenting moves each kept row out of the old list before that list is deleted.
        row->setParent(list);
        column->addWidget(row);
        row->show();
    }
    if (!m_order.empty())
        column->addWidget(divider(list));
    column->addStretch(1);
    // The old list's rows have moved to the new one; only its dividers go with it.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(list);
    m_list = list;
    if (old)
        old->deleteLater();
}

// The row is switched at once; only the config update depends on finding the card's state.
void MenuBarManagerView::flip(Row &row, bool on)
{
    row.setOn(on);
    const CardState *state = stateOf(row.model().key.cardId);
    if (!state)
        return;
    // When flippedConfig returns nothing, only the row changes.
    if (const auto config = flippedConfig(row.model(), state->config, on))
        m_services.updateCard(*config);
}

void MenuBarManagerView::hideAll()
{
    // The list as it stood when the button was pressed; each save publishes before the next.
    const std::vector<CardState> states = m_services.cardStates();
    for (const CardConfig &config : hideAllChanges(states))
        m_services.updateCard(config);
}

} // namespace quillpane

#include "MenuBarManagerView.moc"
