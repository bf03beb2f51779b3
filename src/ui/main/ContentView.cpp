/*
 * Builds the main window's root view: session banner, the welcome shown for an empty store, the
 * scrollable card list with its header row and hidden-section divider and title, then a divider
 * and the footer. Changes from the card store reach the list through scheduleSync, which batches
 * them into one syncRows per timer tick while the view is shown and only marks the rows stale
 * while it is hidden, for showEvent to catch up. Scrolling and resizes ask for tiles near the view
 * to be built. Key presses on the list pass through the event filter to handleKey. The add and
 * edit sheets go through the injected presenter, whose closed callback clears the open-sheet
 * state.
 */
#include "ui/main/ContentView.h"

#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "ui/widgets/ThinScrollBar.h"
#include "platform/AppNotificationCenter.h"
#include "ui/main/ContentViewModel.h"
#include "ui/main/EmptyStateView.h"
#include "ui/main/SessionExpiredBanner.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A small borderless button that draws one symbol in its tint; dimmed while disabled.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    // No focus, so clicking a header button leaves keyboard focus on the list, where the arrow and
    // delete keys are handled.
    explicit SymbolButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(16, 16);
    }

    void setLook(const contentView::HeaderButton &look)
    {
        // updateHeader calls this on every sync, so an unchanged look returns early and skips the
        // tooltip reset and repaint.
        if (look == m_look)
            return;
        m_look = look;
        setToolTip(QString::fromStdString(look.toolTip));
        setAccessibleName(QString::fromStdString(look.toolTip));
        update();
    }
    const contentView::HeaderButton &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor color = resolvedColor(systemColor(m_look.tint), *this);
        // Disabled wins over pressed: an opaque tint drops to alpha 0.35 when disabled and to 0.6
        // while held down.
        if (!isEnabled())
            color.setAlphaF(color.alphaF() * 0.35);
        else if (isDown())
            color.setAlphaF(color.alphaF() * 0.6);
        // The symbol is inset one pixel on each side, so it fills 14 by 14 of the fixed 16 by 16
        // button.
        SymbolCatalog::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), m_look.symbol, color);
    }

private:
    contentView::HeaderButton m_look;
};

// A fixed text in one of the foreground styles, resolved against the window's appearance
// when painted.
class ToneLabel : public QWidget
{
    Q_OBJECT
public:
    ToneLabel(const QString &text, SystemColor tone, int pixels, QFont::Weight weight, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_tone(tone)
    {
        // The object name is the text, so the label can be found by it, for example "Hidden".
        setObjectName(text);
        setFont(pixelFont(pixels, weight, font()));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    const QString &text() const { return m_text; }
    // Text width plus horizontal margins by line height plus vertical margins; the hidden title
    // with margins of 20 and 6 asks for its text advance plus 40 by the line height plus 12.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(m_text), metrics.height()) +
            QSize(contentsMargins().left() + contentsMargins().right(),
                  contentsMargins().top() + contentsMargins().bottom());
    }
    // The minimum equals the hint, so a layout never squeezes the text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The tone is resolved at each paint rather than stored, so a change of appearance shows
        // on the next repaint.
        p.setPen(resolvedColor(systemColor(m_tone), *this));
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    SystemColor m_tone;
};

} // namespace

ContentView::ContentView(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_cards(services.cards)
    , m_settings(services.settings)
    , m_updater(services.updater)
    , m_notifications(services.notifications)
    , m_pull(services.pull)
    , m_footerActions(services.footer)
    , m_desktopPins(services.desktopPins)
    , m_openMenuBarItems(services.openMenuBarItems)
    , m_presentCardSheet(services.presentCardSheet)
    , m_uploader(services.uploader)
    , m_actions(services.actions)
    , m_items(services.items)
{
    setObjectName(QStringLiteral("content-view"));
    // Banner, welcome, list, divider, footer from top to bottom; the welcome and the list both
    // take stretch 1.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_banner = new SessionExpiredBanner(m_settings, m_notifications, this);
    root->addWidget(m_banner);

    auto *empty = new EmptyStateView(m_pull.loadSampleCards, m_items.opener, this);
    empty->setOnAddCard([this] { showAddSheet(); });
    // Without a sheet presenter the welcome's add button cannot be clicked.
    empty->addCardButton()->setEnabled(static_cast<bool>(m_presentCardSheet));
    m_emptyState = empty;
    root->addWidget(m_emptyState, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("card-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical, m_scroll));
    // Strong focus lets the list take the keyboard; key presses reach eventFilter because the
    // filter is installed on the scroll area itself.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    // Scrolling brings rows into view that may still lack tiles.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ContentView::scheduleTileBuild);
    // Tiles slide under a still pointer while scrolling and get no enter or leave events, so the
    // hover is matched to the pointer again.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ContentView::syncHoverToPointer);
    m_listContent = new QWidget(m_scroll);
    m_listContent->setAutoFillBackground(false);
    m_listContent->installEventFilter(this);
    m_listLayout = new QVBoxLayout(m_listContent);
    // The last row keeps its own half gap of 6 below its tile, so a bottom margin of 12 minus 6
    // leaves 12 under the last tile.
    m_listLayout->setContentsMargins(0, 0, 0, 12 - kHalfGap);
    m_listLayout->setSpacing(0);
    buildHeader();
    m_listLayout->addWidget(m_header);

    auto *hiddenDivider = new QWidget(m_listContent);
    auto *dividerLayout = new QHBoxLayout(hiddenDivider);
    dividerLayout->setContentsMargins(kSideMargin, kHalfGap, kSideMargin, kHalfGap);
    dividerLayout->addWidget(new ChromeDivider(hiddenDivider));
    m_hiddenDivider = hiddenDivider;
    auto *hiddenTitle =
        new ToneLabel(QStringLiteral("Hidden"), SystemColor::tertiary, 10, QFont::Normal, m_listContent);
    hiddenTitle->setContentsMargins(kSideMargin, kHalfGap, kSideMargin, kHalfGap);
    m_hiddenTitle = hiddenTitle;
    m_listLayout->addWidget(m_hiddenDivider);
    m_listLayout->addWidget(m_hiddenTitle);
    // The stretch keeps the rows at the top when they are shorter than the viewport.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listContent);
    // setWidget turns the palette fill on; the list shows the window colour painted below it.
    m_listContent->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);

    root->addWidget(new ChromeDivider(this));
    m_footer = new MainWindowFooter(m_settings, m_updater, m_footerActions, this);
    root->addWidget(m_footer);

    // Each change from the store only schedules a sync; several changes before the timer fires
    // give one sync.
    connect(&m_cards, &CardManager::cardStatesChanged, this, &ContentView::scheduleSync);
    // Tiles ask whether the user is signed in only when they redraw: tell them it changed.
    connect(&m_settings, &SettingsManager::apiTokenChanged, this, &ContentView::tellTilesAccountChanged);

    AppNotificationCenter &center = m_notifications;
    // The view is the observer's context, so these handlers are tied to its lifetime.
    center.observe(addCardNotification, this, [this](const QVariantMap &) { showAddSheet(); });
    center.observe(refreshAllNotification, this, [this](const QVariantMap &) { refreshAll(); });
    center.observe(undoDeleteNotification, this, [this](const QVariantMap &) { m_cards.undoDelete(); });

    // The tiles are built when the list is first shown: a tray-only start builds none.
    m_rowsStale = true;
}

ContentView::~ContentView() = default;

void ContentView::buildHeader()
{
    m_header = new QWidget(m_listContent);
    auto *row = new QHBoxLayout(m_header);
    // Top margin 12 above the title; the bottom half gap of 6 plus the first row's own half gap
    // makes the usual 12.
    row->setContentsMargins(kSideMargin, 12, kSideMargin, kHalfGap);
    auto *title =
        new ToneLabel(QStringLiteral("Cards"), SystemColor::secondary, 13, QFont::DemiBold, m_header);
    row->addWidget(title);
    row->addStretch(1);

    // The four buttons start with default looks; updateHeader gives them their symbols and
    // tooltips.
    auto *menuBar = new SymbolButton(m_header);
    auto *hiddenToggle = new SymbolButton(m_header);
    auto *add = new SymbolButton(m_header);
    auto *refresh = new SymbolButton(m_header);
    m_menuBarButton = menuBar;
    m_hiddenToggle = hiddenToggle;
    m_addButton = add;
    m_refreshButton = refresh;
    for (QAbstractButton *button : { m_menuBarButton, m_hiddenToggle, m_addButton, m_refreshButton })
        row->addWidget(button);

    // With no menu-bar opener the button stays disabled, so the click handler below runs only when
    // one is set.
    m_menuBarButton->setEnabled(static_cast<bool>(m_openMenuBarItems));
    m_addButton->setEnabled(static_cast<bool>(m_presentCardSheet));
    connect(m_menuBarButton, &QAbstractButton::clicked, this, [this] {
        m_showingMenuBarManager = true;
        if (m_openMenuBarItems)
            m_openMenuBarItems(window());
    });
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { showAddSheet(); });
    connect(m_hiddenToggle, &QAbstractButton::clicked, this, [this] {
        // Flipping the hidden section syncs at once rather than waiting for the timer.
        m_showHiddenCards = !m_showHiddenCards;
        syncRows();
    });
    connect(m_refreshButton, &QAbstractButton::clicked, this, [this] { refreshAll(); });
}

void ContentView::scheduleSync()
{
    // A hidden list costs nothing per change; it catches up when shown.
    if (!isVisible()) {
        m_rowsStale = true;
        return;
    }
    // A sync already scheduled will pick up this change too.
    if (m_syncPending)
        return;
    m_syncPending = true;
    // At most one sync per display frame: a stream of pushes repaints the list at the screen's
    // pace, not once per push.
    QTimer::singleShot(kSyncIntervalMs, Qt::PreciseTimer, this, [this] {
        // The timer syncs only if the pending flag is still set when it fires.
        if (m_syncPending)
            syncRows();
    });
}

void ContentView::updateHeader()
{
    // The hidden count decides whether the hidden toggle appears and which look it takes.
    const auto model =
        contentView::headerRow(contentView::hiddenCardStates(m_cards.cardStates()).size(), m_showHiddenCards);
    // These casts rely on buildHeader having created all four buttons as SymbolButton.
    static_cast<SymbolButton *>(m_menuBarButton)->setLook(model.menuBar);
    m_hiddenToggle->setVisible(model.hiddenToggle.has_value());
    if (model.hiddenToggle)
        static_cast<SymbolButton *>(m_hiddenToggle)->setLook(*model.hiddenToggle);
    static_cast<SymbolButton *>(m_addButton)->setLook(model.add);
    static_cast<SymbolButton *>(m_refreshButton)->setLook(model.refresh);
}

bool ContentView::handleDrop(const QMimeData &data, const Uuid &targetId)
{
    // Only a text payload is read; with none the list is empty and dropMove decides on that.
    std::vector<std::string> strings;
    if (data.hasText())
        strings.push_back(data.text().toStdString());
    const auto move = contentView::dropMove(m_cards.cardStates(), strings, targetId);
    // A refused drop leaves the store untouched and returns false.
    if (!move)
        return false;
    m_cards.moveCard(move->from, move->to);
    return true;
}

void ContentView::toggleMenuBar(const Uuid &cardId)
{
    // An unknown id does nothing.
    if (const CardState *state = m_cards.state(cardId))
        m_cards.updateCard(contentView::toggledMenuBar(*state));
}

void ContentView::setHidden(const Uuid &cardId, bool hidden)
{
    if (const CardConfig *config = m_cards.config(cardId))
        m_cards.updateCard(contentView::withHidden(*config, hidden));
}

bool ContentView::handleKey(int key)
{
    const std::vector<CardState> &states = m_cards.cardStates();
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        // Whether the hidden section is shown changes which card a delete may target.
        const bool hiddenShown =
            contentView::showsHiddenSection(m_showHiddenCards, contentView::hiddenCardStates(states).size());
        const CardState *target = contentView::deleteTarget(states, m_selectedCardId, hiddenShown);
        if (!target)
            return false;
        // The config is copied before the selection is cleared and the card deleted, since target
        // points into the store's states.
        const CardConfig config = target->config;
        select(std::nullopt);
        m_cards.deleteCard(config);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const auto next = contentView::arrowSelection(states, m_selectedCardId,
                                                      key == Qt::Key_Up ? contentView::ArrowKey::up
                                                                        : contentView::ArrowKey::down);
        // With no next card the key is reported unhandled and goes on to the scroll area.
        if (!next)
            return false;
        select(next);
        return true;
    }
    default:
        return false;
    }
}

ContentView::PullActions ContentView::PullActions::on(CardManager &cards)
{
    PullActions actions;
    // Each action captures the store by reference; none checks that it still exists.
    actions.refreshAll = [&cards] {
        cards.refreshAll();
    };
    actions.refreshCard = [&cards](const Uuid &id) {
        cards.refreshCard(id);
    };
    actions.reauthorizeFileAccess = [&cards](const Uuid &id) {
        cards.reauthorizeFileAccess(id);
    };
    actions.loadSampleCards = [&cards] {
        // The default script cards are added before the samples are loaded.
        cards.addDefaultScriptCards();
        cards.loadSampleCards();
    };
    return actions;
}

void ContentView::refreshAll()
{
    if (m_pull.refreshAll)
        m_pull.refreshAll();
}

void ContentView::refreshCard(const Uuid &id)
{
    if (m_pull.refreshCard)
        m_pull.refreshCard(id);
}

void ContentView::deleteCard(const Uuid &id)
{
    if (const CardConfig *config = m_cards.config(id)) {
        // Copied first, because the pointer refers into the store that deleteCard changes.
        const CardConfig copy = *config;
        m_cards.deleteCard(copy);
    }
}

void ContentView::showEvent(QShowEvent *event)
{
    // Changes that arrived while hidden are applied before the base show handling runs.
    if (m_rowsStale)
        syncRows();
    QWidget::showEvent(event);
    // The list may have been resized while hidden: rows new to the view get their tiles.
    scheduleTileBuild();
    // The session is checked on every show, so an expired token can raise the banner when the
    // window opens.
    m_settings.checkSessionValidity();
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(resolvedColor(systemColor(SystemColor::windowBackground), *this));
    // The window colour fills a rounded rectangle of radius 12; antialiasing smooths its corners.
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    // The list scrolled, grew or shrank, or its viewport changed: rows may have come into view.
    if ((watched == m_listContent || watched == m_scroll->viewport()) && event->type() == QEvent::Resize)
        scheduleTileBuild();
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only bare keys or keypad keys are taken: Shift+Delete, for example, passes through
        // untouched.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (handleKey(key->key()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::showAddSheet()
{
    // A second add request while the sheet is open is ignored.
    if (!m_presentCardSheet || m_showingAddSheet)
        return;
    m_showingAddSheet = true;
    QPointer<ContentView> self(this);
    // The closed callback checks the QPointer, so a view destroyed while the sheet was open is not
    // touched.
    m_presentCardSheet(window(), std::nullopt, [self] {
        if (self)
            self->m_showingAddSheet = false;
    });
}

void ContentView::showEditSheet(const Uuid &id)
{
    const CardConfig *config = m_cards.config(id);
    if (!m_presentCardSheet || !config)
        return;
    // The edited card's config stays copied here while its sheet is open; unlike the add sheet,
    // nothing stops a second one.
    m_editingConfig = *config;
    QPointer<ContentView> self(this);
    m_presentCardSheet(window(), *config, [self] {
        if (self)
            self->m_editingConfig.reset();
    });
}

} // namespace quillpane

#include "ContentView.moc"
