/*
 * Builds one panel's widget tree: the header row, a hairline, a scroll area, and an optional
 * action bar under a second hairline. The scroll area holds either the structured content view or
 * a centred result row. setCardState skips states that have not changed, recomputes the
 * DesktopHeader, and redraws the age through tick. updateResult then picks whether the content
 * view or the result row is shown. While the view is shown it follows the shared ticker so the age
 * keeps counting. The context menu is built anew for each right click from the callbacks, the
 * current layout and the header.
 */
#include "ui/surfaces/DesktopCardView.h"

#include "ui/actions/CardActionsBar.h"
#include "model/Clock.h"
#include "ui/agents/AgentDateFormatter.h"
#include "ui/items/SecondTicker.h"
#include "ui/main/CardContentView.h"
#include "ui/main/ContentViewModel.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/surfaces/ClearScrollArea.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A hairline at 20 % opacity.
class Hairline : public QWidget
{
    Q_OBJECT
public:
    explicit Hairline(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The separator colour is resolved against this widget on every paint, so a theme change
        // shows at the next repaint.
        painter.fillRect(rect(), withAlpha(resolvedColor(systemColor(SystemColor::separator), *this), 0.2));
    }
};

// The menu is the connection's context, so the connection goes away with the menu. An empty
// function is ignored when the action fires.
QAction *addCallbackAction(QMenu *menu, const QString &text, std::function<void()> call)
{
    QAction *action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, menu, [call = std::move(call)] {
        if (call)
            call();
    });
    return action;
}

QString qt(std::string_view text)
{
    // The explicit size lets a string_view that is not null-terminated convert correctly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

DesktopCardView::DesktopCardView(Callbacks callbacks, ActionServices actions, ItemViewServices items,
                                 QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_items(items)
    , m_dates(std::make_unique<AgentDateFormatter>())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header row runs source symbol, name, stale mark, age, then refresh button. Only the name
    // stretches, taking the spare width and eliding.
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    // These symbols and colours are placeholders until the first setCardState replaces them.
    m_source = new SymbolView("arrow.down.to.line", 10, systemColor(SystemColor::orange), header);
    m_name = new ElidedLabel(header);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(pixelFont(12, QFont::DemiBold));
    m_stale = new SymbolView("exclamationmark.triangle.fill", 9, systemColor(SystemColor::orange), header);
    m_age = new QLabel(header);
    m_age->setTextFormat(Qt::PlainText);
    m_age->setFont(pixelFont(9, QFont::Normal));
    m_refresh = new PlainSymbolButton("arrow.clockwise", 12, systemColor(SystemColor::secondary), header);
    m_refresh->setFixedSize(16, 16);
    // The click tests m_header.refreshEnabled instead of disabling the button. While loading, the
    // button stays clickable but dimmed and does nothing.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        if (m_header.refreshEnabled && m_callbacks.onRefresh)
            m_callbacks.onRefresh();
    });
    row->addWidget(m_source);
    row->addWidget(m_name, 1);
    row->addWidget(m_stale);
    row->addWidget(m_age);
    row->addWidget(m_refresh);
    column->addWidget(header);
    column->addWidget(new Hairline(this));

    m_scroll = new ClearScrollArea(this);
    // `inner` has no parent until setContent hands it to the scroll area.
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(10, 8, 10, 8);
    innerColumn->setSpacing(6);
    m_content = new CardContentView(actions, items, inner);
    m_content->setAlwaysShowItemActions(true);
    // A panel's default size shows a two-row grid of compact cells whole (the default Disk card).
    m_content->setFlexibleCompactCells(true);
    // A message with its symbol before it, the pair centred; a simple value has no symbol.
    m_result = new QWidget(inner);
    auto *resultRow = new QHBoxLayout(m_result);
    resultRow->setContentsMargins(0, 8, 0, 8);
    resultRow->setSpacing(4);
    m_resultSymbol = new SymbolView("antenna.radiowaves.left.and.right", 11,
                                    systemColor(SystemColor::secondary), m_result);
    m_resultLabel = new QLabel(m_result);
    m_resultLabel->setTextFormat(Qt::PlainText);
    m_resultLabel->setWordWrap(true);
    m_resultLabel->setAlignment(Qt::AlignCenter);
    // Stretches on both sides centre the symbol and label as a pair.
    resultRow->addStretch(1);
    resultRow->addWidget(m_resultSymbol, 0, Qt::AlignVCenter);
    resultRow->addWidget(m_resultLabel);
    resultRow->addStretch(1);
    innerColumn->addWidget(m_content);
    innerColumn->addWidget(m_result);
    // The trailing stretch keeps short content at the top of the viewport.
    innerColumn->addStretch(1);
    m_scroll->setContent(inner);
    column->addWidget(m_scroll, 1);

    // The divider and bar start in the layout, and setCardState hides both unless the card has
    // actions.
    m_actionsDivider = new Hairline(this);
    m_actions = new CardActionsBar(actions, this);
    m_actions->setContentsMargins(10, 6, 10, 6);
    column->addWidget(m_actionsDivider);
    column->addWidget(m_actions);
}

DesktopCardView::~DesktopCardView() = default;

// If nothing has been fed yet, or the layout changed, the view always redraws. Otherwise
// contentView::tileNeedsUpdate decides whether the new state differs from the stored one.
void DesktopCardView::setCardState(const CardState &state, DesktopWidgetLayout layout)
{
    // A publish of the whole store reaches every panel; only the changed card is fed again.
    if (m_fed && layout == m_layout && !contentView::tileNeedsUpdate(m_state, state))
        return;
    m_fed = true;
    // The stored copy is what refreshAppearance redraws and what the next call compares against.
    m_state = state;
    m_layout = layout;
    m_header = desktopHeader(state);
    m_source->setSymbol(m_header.sourceSymbol);
    m_source->setColor(systemColor(m_header.sourceColor));
    m_name->setText(QString::fromStdString(m_header.name));
    m_stale->setVisible(m_header.stale);
    m_refresh->setVisible(m_header.refreshButton);
    // A disabled refresh stays visible, drawn at 0.4 opacity.
    m_refresh->setSymbolOpacity(m_header.refreshEnabled ? 1.0 : 0.4);
    // The age is redrawn immediately so it does not wait for the next ticker beat.
    tick(now());
    updateResult(state);
    const bool actions = state.actions && !state.actions->empty();
    m_actionsDivider->setVisible(actions);
    m_actions->setVisible(actions);
    // Actions are set only while the bar is shown; a hidden bar keeps whatever it held before.
    if (actions)
        m_actions->setActions(*state.actions, state.config);
}

// A structured result goes to the content view with the desktop plan. A simple value shows large,
// bold and in the primary colour, without a symbol. Anything else is shown as the error's message,
// or as the waiting text when there is no error, in the secondary colour with a symbol.
void DesktopCardView::updateResult(const CardState &state)
{
    const CardFetchResult &result = state.result;
    if (result.asStructured()) {
        m_content->setCardState(state, planDesktopContent(state, m_layout));
        m_content->show();
        m_result->hide();
        return;
    }
    m_content->hide();
    m_result->show();
    // Colours are resolved on each call, so a redraw after an appearance change picks up the new
    // palette.
    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    if (const auto *simple = result.asSimple()) {
        m_resultLabel->setFont(pixelFont(24, QFont::Bold));
        m_resultLabel->setText(QString::fromStdString(simple->text));
        setLabelColor(m_resultLabel, resolvedColor(systemColor(SystemColor::primary), *this));
        m_resultSymbol->hide();
    } else {
        const auto *error = result.asError();
        m_resultLabel->setFont(pixelFont(11, QFont::Normal));
        m_resultLabel->setText(error ? QString::fromStdString(error->message)
                                     : QString::fromUtf8(kDesktopWaitingText));
        setLabelColor(m_resultLabel, secondary);
        m_resultSymbol->setSymbol(error ? "exclamationmark.triangle" : "antenna.radiowaves.left.and.right");
        m_resultSymbol->show();
    }
}

// If nothing has been fed yet, there is nothing to redraw. Clearing m_fed defeats the skip in
// setCardState. A copy is passed because setCardState assigns m_state from its argument.
void DesktopCardView::refreshAppearance()
{
    if (!m_fed)
        return;
    m_fed = false;
    setCardState(CardState(m_state), m_layout);
}

std::chrono::system_clock::time_point DesktopCardView::now() const
{
    // An injected clock wins; without one, the system clock is used.
    return m_items.clock ? m_items.clock->now() : std::chrono::system_clock::now();
}

void DesktopCardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // `this` keys the subscription, and hideEvent removes it with the same key.
    if (m_items.ticker)
        m_items.ticker->subscribe(this, [this] { tick(now()); });
}

void DesktopCardView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_items.ticker)
        m_items.ticker->unsubscribe(this);
}

void DesktopCardView::tick(std::chrono::system_clock::time_point now)
{
    // With no ageSince, the label is hidden. Otherwise it shows the relative time from ageSince to
    // `now`, with its colour re-resolved on each tick.
    if (!m_header.ageSince) {
        m_age->hide();
        return;
    }
    m_age->setText(
        QString::fromStdString(m_dates->relativeTime(AgentTime(*m_header.ageSince), AgentTime(now))));
    setLabelColor(m_age, resolvedColor(systemColor(SystemColor::secondary), *this));
    m_age->show();
}

QMenu *DesktopCardView::buildContextMenu(QWidget *parent) const
{
    // The menu is parented to `parent`. It holds, in order: Size, Layout, Align, Refresh (for pull
    // cards only), a separator, then Close.
    auto *menu = new QMenu(parent);
    QMenu *size = menu->addMenu(QStringLiteral("Size"));
    for (DesktopWidgetSize s : kDesktopWidgetSizes)
        addCallbackAction(size, qt(label(s)), [call = m_callbacks.onResize, s] {
            if (call)
                call(s);
        });
    QMenu *layout = menu->addMenu(QStringLiteral("Layout"));
    QMenu *columns = nullptr;
    for (DesktopWidgetLayout l : kDesktopWidgetLayouts) {
        QMenu *target = layout;
        // Layouts with a fixed column count are grouped under a Columns submenu. That submenu is
        // created, with a separator before it, when the first such layout appears.
        if (fixedColumns(l) > 0) {
            if (!columns) {
                layout->addSeparator();
                columns = layout->addMenu(QStringLiteral("Columns"));
            }
            target = columns;
        }
        QAction *action = target->addAction(qt(label(l)));
        action->setCheckable(true);
        // The check mark shows the current layout. The actions are not in an exclusive group, so
        // the mark only reflects m_layout at build time.
        action->setChecked(l == m_layout);
        connect(action, &QAction::triggered, menu, [call = m_callbacks.onLayout, l] {
            if (call)
                call(l);
        });
    }
    QMenu *align = menu->addMenu(QStringLiteral("Align"));
    for (PanelAlignment a : kPanelAlignments) {
        // A separator splits the entries before topLeft from topLeft and those after it.
        if (a == PanelAlignment::topLeft)
            align->addSeparator();
        addCallbackAction(align, qt(label(a)), [call = m_callbacks.onAlign, a] {
            if (call)
                call(a);
        });
    }
    if (m_header.refreshButton) {
        QAction *refresh = addCallbackAction(menu, QStringLiteral("Refresh"), m_callbacks.onRefresh);
        // A menu is a window of its own: its symbol takes the menu's text colour.
        refresh->setIcon(QIcon(QPixmap::fromImage(SymbolCatalog::image(
            "arrow.clockwise", 32, resolvedColor(systemColor(SystemColor::primary), *menu)))));
    }
    menu->addSeparator();
    addCallbackAction(menu, QStringLiteral("Close"), m_callbacks.onClose);
    return menu;
}

void DesktopCardView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = buildContextMenu(this);
    // popup does not block; WA_DeleteOnClose frees the menu once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace quillpane

#include "DesktopCardView.moc"
