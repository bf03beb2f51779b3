/*
 * Settings page for AI agents, built once as a scrolling column of three cards: enabled agents,
 * available agents and an empty state. `refresh` rebuilds a value model from the manager on each
 * of the manager's three change signals. It compares the new model with the last one and redoes
 * only what changed. Enabled rows and their agent cards are kept in maps keyed by agent and
 * occurrence, so widgets survive a rebuild. Enabling an agent goes through `grantAccess`: a folder
 * picker, then a bookmark of the chosen folder, then `enableAgent` on the manager. Every callback
 * that can outlive the view holds the manager only through a `QPointer`.
 */
#include "ui/settings/AIAgentSettingsView.h"

#include "agents/AIAgentManager.h"
#include "agents/AIAgentTracker.h"
#include "engine/FileBookmarkManager.h"
#include "model/ConsoleLog.h"
#include "platform/FilePicker.h"
#include "ui/agents/AIAgentCardView.h"
#include "ui/agents/DetectedAgentRow.h"
#include "ui/agents/EnabledAgentRow.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/SymbolView.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// Divider widgets carry this object name so `rebuildEnabled` can tell them from rows and cards,
// and the divider counts can find them.
constexpr const char *kDividerName = "agentRowDivider";
// The room below an agent's card, before the divider or the next agent's row.
constexpr int kCardBottomSpacing = 10;

// Converts the clock reading to seconds since the epoch as a double, the form `AgentTime` is built
// from here.
AgentTime agentTime(std::chrono::system_clock::time_point now)
{
    return AgentTime(std::chrono::duration<double>(now.time_since_epoch()));
}

// The left margin indents the line by `dividerIndent`.
QWidget *indentedDivider(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(kDividerName));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(AgentSettingsModel::dividerIndent, 0, 0, 0);
    row->addWidget(new ChromeDivider(box));
    return box;
}

// A column that fills its card's width.
QWidget *cardColumn(QVBoxLayout *&layout)
{
    // Returns the content widget and hands its layout back through the reference parameter; the
    // widget is created without a parent and is adopted by the `SettingsCard` it is passed to.
    auto *content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return content;
}

// Plain-text format, so agent names and other outside text are never read as rich text.
QLabel *secondaryText(const QString &text, int pixels, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(pixelFont(pixels, QFont::Normal));
    return label;
}

// The empty state's symbol: the head in profile on a pale orange square.
class EmptyStateIcon : public QWidget
{
    Q_OBJECT
public:
    // Fixed at 64×64 with the 28-pixel symbol centred.
    explicit EmptyStateIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(64, 64);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new SymbolView("brain.head.profile", 28, systemColor(SystemColor::orange), this), 0,
                       Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The fill is orange at 10% opacity, resolved against this widget's palette on every
        // paint, so it follows light and dark appearance changes.
        painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::orange), *this), 0.1));
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// The list's widgets of one kind, top to bottom.
template<typename Widget> std::vector<Widget *> widgetsIn(const QVBoxLayout &list)
{
    // Spacing items have no widget; the cast of their null pointer fails and they are skipped, as
    // are widgets of any other type.
    std::vector<Widget *> widgets;
    for (int i = 0; i < list.count(); ++i)
        if (auto *w = dynamic_cast<Widget *>(list.itemAt(i)->widget()))
            widgets.push_back(w);
    return widgets;
}

// Only a leading "~" alone or "~/" is expanded: "~" becomes the home path and "~/x" becomes home
// plus "/x". A form such as "~name/x" is returned unchanged.
std::string expandTilde(const std::string &path)
{
    if (path == "~" || path.rfind("~/", 0) == 0)
        return QDir::homePath().toStdString() + path.substr(1);
    return path;
}

} // namespace

// All three managers are borrowed references or pointers, and `clock` is kept by reference, so
// each must outlive the view.
AIAgentSettingsView::AIAgentSettingsView(AIAgentManager &manager, CheckpointManager *checkpoints,
                                         FilePicker *picker, const Clock &clock, QWidget *parent)
    : QScrollArea(parent)
    , m_manager(manager)
    , m_checkpoints(checkpoints)
    , m_picker(picker)
    , m_clock(clock)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundRole(QPalette::Base);

    m_column = new QWidget;
    m_column->setBackgroundRole(QPalette::Base);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    QVBoxLayout *enabled = nullptr;
    QWidget *enabledContent = cardColumn(enabled);
    enabled->addWidget(new SettingsCardHeader(QStringLiteral("Enabled Agents"), enabledContent));
    auto *enabledRows = new QWidget(enabledContent);
    m_enabledList = new QVBoxLayout(enabledRows);
    m_enabledList->setContentsMargins(0, 0, 0, 0);
    m_enabledList->setSpacing(0);
    enabled->addWidget(enabledRows);
    m_enabledCard = new SettingsCard(enabledContent, m_column);
    column->addWidget(m_enabledCard);

    QVBoxLayout *available = nullptr;
    QWidget *availableContent = cardColumn(available);
    available->addWidget(new SettingsCardHeader(QStringLiteral("Available Agents"), availableContent));
    m_description = secondaryText(
        QStringLiteral("These AI tools were detected on your system. Enable them to track usage."), 11,
        availableContent);
    available->addWidget(m_description);
    auto *availableRows = new QWidget(availableContent);
    m_availableList = new QVBoxLayout(availableRows);
    m_availableList->setContentsMargins(0, 0, 0, 0);
    m_availableList->setSpacing(0);
    available->addWidget(availableRows);
    m_availableCard = new SettingsCard(availableContent, m_column);
    column->addWidget(m_availableCard);

    auto *empty = new QWidget;
    empty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 20, 0, 20);
    emptyColumn->setSpacing(16);
    emptyColumn->addWidget(new EmptyStateIcon(empty), 0, Qt::AlignHCenter);
    auto *emptyTexts = new QVBoxLayout;
    emptyTexts->setSpacing(6);
    auto *emptyTitle = new QLabel(QStringLiteral("No AI Agents Detected"), empty);
    emptyTitle->setFont(pixelFont(15, QFont::DemiBold));
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyTexts->addWidget(emptyTitle);
    m_emptyText = secondaryText(
        QStringLiteral("Install Claude Code, Codex, or other AI CLI tools to track your usage."), 12, empty);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    emptyTexts->addWidget(m_emptyText);
    emptyColumn->addLayout(emptyTexts);
    m_emptyCard = new SettingsCard(empty, m_column);
    column->addWidget(m_emptyCard);
    column->addStretch(1);
    setWidget(m_column);

    // Runs before any refresh so the secondary labels are coloured from the start.
    applyColors();
    // All three manager signals lead to the same `refresh`, which itself decides how much to
    // rebuild.
    connect(&m_manager, &AIAgentManager::enabledAgentsChanged, this, &AIAgentSettingsView::refresh);
    connect(&m_manager, &AIAgentManager::detectedAgentsChanged, this, &AIAgentSettingsView::refresh);
    connect(&m_manager, &AIAgentManager::agentMetricsChanged, this, &AIAgentSettingsView::refresh);
    // First build: `m_built` is still false, so both lists are built now.
    refresh();
}

AIAgentSettingsView::~AIAgentSettingsView() = default;

void AIAgentSettingsView::changeEvent(QEvent *event)
{
    // The base class handles the event first; a palette change then recolours the two secondary
    // labels.
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void AIAgentSettingsView::applyColors()
{
    // Also called while the view is still being built.
    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    // Either label may still be null when this runs from the constructor, so each is checked.
    for (QLabel *label : { m_description, m_emptyText })
        if (label)
            setLabelColor(label, secondary);
}

void AIAgentSettingsView::refresh()
{
    AgentSettingsModel model = agentSettingsModel(m_manager.enabledAgents(), m_manager.detectedAgents(),
                                                  m_manager.agentMetrics(), agentTime(m_clock.now()));
    // When nothing in the model changed, the cards still get fresh figures, since the model holds
    // only what the rows read.
    if (m_built && model == m_model) {
        // The rows read only a few of the figures the cards show.
        updateAgentCards();
        return;
    }
    // Read before `m_model` is replaced, because the comparison needs the old list.
    const bool availableChanged = !m_built || model.available != m_model.available;
    m_model = std::move(model);
    m_built = true;
    m_enabledCard->setVisible(m_model.showsEnabled);
    m_availableCard->setVisible(m_model.showsAvailable);
    m_emptyCard->setVisible(m_model.showsEmptyState);
    // The enabled list is rebuilt on any model change; the available list only when its own rows
    // changed, which spares those rows from being recreated.
    rebuildEnabled();
    updateAgentCards();
    if (availableChanged)
        rebuildAvailable();
}

void AIAgentSettingsView::updateAgentCards()
{
    // One timestamp is shared by all cards so they show figures for the same instant.
    const AgentTime now = agentTime(m_clock.now());
    for (const auto &[key, card] : m_agentCards)
        card->setMetrics(m_manager.metrics(card->trackerId()), now);
}

void AIAgentSettingsView::rebuildEnabled()
{
    // Take the list apart, keeping the rows and cards; dividers and spacing are made afresh.
    while (QLayoutItem *item = m_enabledList->takeAt(0)) {
        // Taking an item out of the layout does not delete its widget. Rows and cards stay
        // children of the list so they can be re-added below; only dividers are deleted.
        if (item->widget() && item->widget()->objectName() == QLatin1String(kDividerName))
            delete item->widget();
        // Deletes the layout item itself, including spacing items.
        delete item;
    }
    // New maps are filled as the model is walked; whatever is left in the old maps afterwards
    // belongs to agents no longer listed.
    std::map<std::string, EnabledAgentRow *> rows;
    std::map<std::string, AIAgentCardView *> cards;
    std::map<std::string, int> seen;
    QWidget *list = m_enabledList->parentWidget();
    for (const EnabledAgentRowModel &r : m_model.enabled) {
        // The occurrence counter keeps keys unique: an agent "x" listed twice gets "x#0" and
        // "x#1".
        const std::string key = r.trackerId + "#" + std::to_string(seen[r.trackerId]++);
        EnabledAgentRow *row = nullptr;
        // A reused row is removed from the old map so it is not deleted in the clean-up below.
        if (auto it = m_enabledRows.find(key); it != m_enabledRows.end()) {
            row = it->second;
            m_enabledRows.erase(it);
        } else {
            const std::string id = r.trackerId;
            QPointer<AIAgentManager> manager(&m_manager);
            // The handler captures the id and a guarded manager pointer, not the view, so a click
            // cannot reach a destroyed manager.
            row = new EnabledAgentRow([manager, id] {
                if (manager)
                    manager->disableAgent(id);
            }, list);
        }
        // Reused rows get the new model too, so their text always matches this refresh.
        row->setModel(r);
        // Re-adding in model order also reorders reused rows.
        m_enabledList->addWidget(row);
        AIAgentCardView *card = nullptr;
        if (auto it = m_agentCards.find(key); it != m_agentCards.end()) {
            card = it->second;
            m_agentCards.erase(it);
        } else {
            // A new card gets the tracker id and the possibly null checkpoint manager.
            card = new AIAgentCardView(r.trackerId, m_checkpoints, list);
        }
        m_enabledList->addWidget(card);
        // The spacing item is made anew on each rebuild and was deleted with the old items above.
        m_enabledList->addSpacing(kCardBottomSpacing);
        if (r.dividerAfter)
            m_enabledList->addWidget(indentedDivider(list));
        rows.emplace(key, row);
        cards.emplace(key, card);
    }
    // Rows and cards of agents no longer listed; later, as one may be running its own click handler.
    for (const auto &[key, row] : m_enabledRows) {
        // Hidden at once so a row leaves the screen immediately, even though deletion waits for
        // the event loop.
        row->hide();
        row->deleteLater();
    }
    for (const auto &[key, card] : m_agentCards) {
        card->hide();
        card->deleteLater();
    }
    // From here on, the maps hold exactly the widgets now in the list.
    m_enabledRows = std::move(rows);
    m_agentCards = std::move(cards);
}

void AIAgentSettingsView::rebuildAvailable()
{
    // Every available row is recreated, so each old widget is hidden and scheduled for deletion,
    // dividers included.
    while (QLayoutItem *item = m_availableList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *list = m_availableList->parentWidget();
    for (const DetectedAgentRowModel &r : m_model.available) {
        const std::string id = r.trackerId;
        // The handler captures the view and the agent id; the tracker is looked up by id at click
        // time, and nothing happens when no tracker has that id.
        m_availableList->addWidget(new DetectedAgentRow(r, [this, id] {
            if (const AIAgentTracker *tracker = findAgentTracker(id))
                grantAccess(*tracker);
        }, list));
        if (r.dividerAfter)
            m_availableList->addWidget(indentedDivider(list));
    }
}

void AIAgentSettingsView::grantAccess(const AIAgentTracker &tracker)
{
    // Without a picker the request ends here, as if cancelled.
    if (!m_picker)
        return;
    // The tracker's directory after tilde expansion; for "~/.x" this is the home path plus "/.x".
    const QFileInfo expected(QString::fromStdString(expandTilde(tracker.expectedDirectory())));
    FilePickerOptions options;
    options.foldersOnly = true;
    options.showsHidden = true;
    options.message = "Grant access to " + tracker.name() + " data folder to track usage and costs";
    options.prompt = "Grant Access";
    // The picker opens at the parent of the expected folder with the folder's own name filled in.
    // For "/home/u/.x" that gives directory "/home/u" and name ".x". Hidden entries are shown so a
    // dot-named folder like that one is listed.
    options.directory = expected.path().toStdString();
    options.fileName = expected.fileName().toStdString();
    // The answer may come after this view is gone; it needs only the manager.
    QPointer<AIAgentManager> manager(&m_manager);
    const std::string id = tracker.id();
    m_picker->open(options, [manager, id](std::optional<std::string> chosen) {
        // No path means the user cancelled; a gone manager means there is nothing left to enable.
        if (!chosen || !manager)
            return;
        std::vector<std::uint8_t> bookmark;
        try {
            // A bookmark that cannot be created is logged and the agent stays disabled.
            bookmark = FileBookmarkManager::createBookmark(*chosen);
        } catch (const BookmarkCreationError &error) {
            printLine(std::string("AIAgentSettingsView: Failed to create bookmark: ") + error.what());
            return;
        }
        // Enabling goes through the manager; its change signal then brings the view, if it still
        // exists, up to date.
        manager->enableAgent(id, std::move(bookmark));
    });
}

std::vector<EnabledAgentRow *> AIAgentSettingsView::enabledRows() const
{
    // The rows read from the layout in on-screen order, not from the map, whose order is by key.
    return widgetsIn<EnabledAgentRow>(*m_enabledList);
}

std::vector<AIAgentCardView *> AIAgentSettingsView::agentCards() const
{
    return widgetsIn<AIAgentCardView>(*m_enabledList);
}

std::vector<DetectedAgentRow *> AIAgentSettingsView::detectedRows() const
{
    return widgetsIn<DetectedAgentRow>(*m_availableList);
}

int AIAgentSettingsView::enabledDividerCount() const
{
    // Counts only widgets carrying the divider name; rows, cards and spacing are ignored.
    int count = 0;
    for (int i = 0; i < m_enabledList->count(); ++i)
        if (QWidget *w = m_enabledList->itemAt(i)->widget(); w && w->objectName() == QLatin1String(kDividerName))
            ++count;
    return count;
}

int AIAgentSettingsView::availableDividerCount() const
{
    int count = 0;
    for (int i = 0; i < m_availableList->count(); ++i)
        if (QWidget *w = m_availableList->itemAt(i)->widget(); w && w->objectName() == QLatin1String(kDividerName))
            ++count;
    return count;
}

} // namespace quillpane

#include "AIAgentSettingsView.moc"
