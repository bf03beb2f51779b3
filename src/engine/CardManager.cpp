/*
 * Keeps card definitions and live states as two lists in the same order, matched by id, and
 * carries out each change to the card store on both. Each change emits cardConfigsChanged and
 * cardStatesChanged, and every state that is added or changed gets a fresh revision through stamp.
 * The budget is rebuilt by syncBudget each time the definitions or the held deletion change. A
 * deleted card is held by holdForUndo until the undo timer runs out or another deletion overtakes
 * it. Only then does purgeCard remove its secrets and cached result, and it does so only if no
 * card with that id has come back. Pull work is stopped and started to match each card's source:
 * timers for HTTP and script cards, a watch for file cards, and nothing for push cards.
 */
#include "engine/CardManager.h"

#include "engine/CardPullWork.h"
#include "engine/CardStateCache.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/KeptBytes.h"

#include <QPointer>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace quillpane {

namespace {

// A card matching none of these three helpers is a push card, and no pull work starts for it
// anywhere below.
bool isHttp(const CardConfig &c)
{
    return c.source.isPull(PullMode::http);
}
bool isScript(const CardConfig &c)
{
    return c.source.isPull(PullMode::script);
}
bool isFile(const CardConfig &c)
{
    return c.source.isPull(PullMode::file);
}

// What a deleted card had running.
void stopPulls(CardPullWork &work, const CardConfig &c)
{
    // Both timers are stopped whatever the source, but the watch is stopped only for a file card.
    work.stopTimer(c.id);
    work.stopScriptTimer(c.id);
    if (isFile(c))
        work.stopWatching(c.id);
}

const CardManager::Services &checked(const CardManager::Services &services)
{
    // This runs in the member initializer, so an empty setting throws before any connection, load
    // or timer is set up.
    if (!services.persistCardState)
        throw std::invalid_argument("CardManager: no persistCardState setting was given");
    return services;
}

} // namespace

CardManager::CardManager(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(checked(services))
    , m_credentials(services.secrets)
    , m_budget(services.maxCardBytes, services.maxAllCardsBytes)
{
    // These connections are made before loadConfigs, so the cardConfigsChanged that the load emits
    // already tells the budget which push cards the stored list has.
    connect(this, &CardManager::cardConfigsChanged, this, &CardManager::syncBudget);
    connect(this, &CardManager::deletedCardChanged, this, &CardManager::syncBudget);
    // The network monitor, the scheduler and the pull callbacks can outlive the manager, so each
    // callback checks this guard before touching it.
    QPointer<CardManager> self(this);
    m_services.pullWork.startNetworkMonitor([self](bool satisfied) {
        if (self)
            self->networkPathChanged(satisfied);
    });
    loadConfigs();
    installDefaultCards();
    startAllTimers();
    // The task id is cleared when the task runs, so the destructor only cancels tasks that are
    // still pending.
    m_nextTurnTask = m_services.scheduler.schedule(std::chrono::milliseconds(0), [self] {
        if (!self)
            return;
        self->m_nextTurnTask = 0;
        self->registerFileWatches();
        self->startAllScriptTimers();
    });
}

CardManager::~CardManager()
{
    // A pending snapshot reads this manager's states: store it while they are still here.
    m_services.widgetSnapshot.flush();
    // An id of 0 means nothing is pending, because every task clears its own id when it runs.
    for (Scheduler::TaskId task : { m_undoTimer, m_startupTask, m_nextTurnTask }) {
        if (task)
            m_services.scheduler.cancel(task);
    }
}

void CardManager::setOnline(bool online)
{
    // Setting the value it already has emits nothing.
    if (m_isOnline == online)
        return;
    m_isOnline = online;
    emit isOnlineChanged();
}

CardState CardManager::initialState(const CardConfig &config)
{
    CardState state;
    state.id = config.id;
    state.config = config;
    if (isHttp(config) || isScript(config)) {
        state.result = CardFetchResult::error("Not loaded", CardErrorType::unknown);
        state.isLoading = true;
    } else {
        state.result = CardFetchResult::awaitingPush();
        state.isLoading = false;
    }
    return state;
}

std::optional<std::size_t> CardManager::configIndex(const Uuid &id) const
{
    // This is a linear scan, so when ids repeat, the earliest entry wins.
    for (std::size_t i = 0; i < m_cardConfigs.size(); ++i) {
        if (m_cardConfigs[i].id == id)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> CardManager::stateIndex(const Uuid &id) const
{
    for (std::size_t i = 0; i < m_cardStates.size(); ++i) {
        if (m_cardStates[i].id == id)
            return i;
    }
    return std::nullopt;
}

const CardConfig *CardManager::config(const Uuid &id) const
{
    const auto index = configIndex(id);
    // The pointer points into the vector and goes stale after any insert into the list or erase
    // from it.
    return index ? &m_cardConfigs[*index] : nullptr;
}

const CardState *CardManager::state(const Uuid &id) const
{
    const auto index = stateIndex(id);
    return index ? &m_cardStates[*index] : nullptr;
}

void CardManager::syncBudget()
{
    // The budget is rebuilt from scratch each time: every listed card is counted, and push
    // identifiers are given in list order.
    std::vector<std::pair<std::string, Uuid>> pushCards;
    std::set<Uuid> cards;
    for (const CardConfig &config : m_cardConfigs) {
        cards.insert(config.id);
        if (const std::string *identifier = config.source.pushIdentifier())
            pushCards.emplace_back(*identifier, config.id);
    }
    // The held deletion stays counted, so a push cannot take its room before an undo gives the
    // card back what it kept.
    if (m_deletedCard)
        cards.insert(m_deletedCard->config.id);
    m_budget.setCards(pushCards, cards);
}

bool CardManager::isCurrent(const CardConfig &config) const
{
    const CardConfig *current = this->config(config.id);
    // The whole definition is compared, so any edit, and not only a deletion, makes a late
    // callback do nothing.
    return current && *current == config;
}

// ---- Card store ----

void CardManager::addCard(const CardConfig &config)
{
    addCards({ config });
}

void CardManager::addCards(std::vector<CardConfig> configs)
{
    if (configs.empty())
        return;
    // Listeners of cardConfigsChanged see the new definitions before their states exist. Updates
    // start last, so each callback finds its state already there.
    m_cardConfigs.insert(m_cardConfigs.end(), configs.begin(), configs.end());
    emit cardConfigsChanged();
    for (const CardConfig &config : configs)
        m_credentials.storeCardSecrets(config);
    saveConfigs();
    m_cardStates.reserve(m_cardStates.size() + configs.size());
    for (const CardConfig &config : configs) {
        m_cardStates.push_back(initialState(config));
        stamp(m_cardStates.back());
    }
    emit cardStatesChanged();
    for (const CardConfig &config : configs)
        startCardUpdates(config);
}

void CardManager::updateCard(const CardConfig &config)
{
    const auto index = configIndex(config.id);
    if (!index)
        return;
    // The old definition is kept so the code can tell which pull work the previous source had
    // running.
    const CardConfig old = m_cardConfigs[*index];
    m_cardConfigs[*index] = config;
    emit cardConfigsChanged();
    m_credentials.storeCardSecrets(config);
    saveConfigs();
    // Only the definition is replaced; the result already shown stays until the restarted updates
    // record a new one.
    if (const auto si = stateIndex(config.id)) {
        m_cardStates[*si].config = config;
        stamp(m_cardStates[*si]);
        emit cardStatesChanged();
    }

    CardPullWork &work = m_services.pullWork;
    if (isScript(old) && !isScript(config))
        work.stopScriptTimer(config.id);
    // The watch is stopped only when the card stops being a file card. A card that stays a file
    // card goes to startWatch below.
    if (isFile(old) && !isFile(config))
        work.stopWatching(config.id);
    // Both timers are cleared before the new source is started. An HTTP card gets its timer and an
    // immediate fetch, a file card its watch, a script card its timer and an immediate run, and a
    // push card nothing.
    work.stopTimer(config.id);
    work.stopScriptTimer(config.id);
    if (isHttp(config)) {
        startHTTPTimer(config);
        fetchHTTP(config);
    } else if (isFile(config)) {
        startWatch(config);
    } else if (isScript(config)) {
        startScriptTimer(config);
        runScript(config);
    }
}

void CardManager::deleteCard(const CardConfig &given)
{
    // A copy: `given` may be the card's own definition in the list that changes below.
    const CardConfig config = given;
    const auto index = configIndex(config.id);
    // The card needs both a definition and a state; if either is missing, nothing happens.
    if (!index || !stateIndex(config.id))
        return;
    // The card is held before it is erased, so syncBudget keeps counting it through both signals
    // and no push can slip into its room in between.
    holdForUndo(DeletedCard { config, m_cardStates[*stateIndex(config.id)], *index });

    const auto sameId = [&](const auto &item) {
        return item.id == config.id;
    };
    // Every entry with this id is erased, duplicates included.
    std::erase_if(m_cardConfigs, sameId);
    std::erase_if(m_cardStates, sameId);
    emit cardConfigsChanged();
    emit cardStatesChanged();

    stopPulls(m_services.pullWork, config);

    saveConfigs();
    writeWidgetData();
}

void CardManager::deleteAllCards()
{
    if (m_cardConfigs.empty())
        return;
    // As one deletion after another: each overtakes the one before, so only the last card
    // stays restorable, at the front where it stood when it went. It is held before the list
    // empties, so that what it keeps stays counted throughout and no push takes its room.
    const CardConfig last = m_cardConfigs.back();
    const CardState *lastState = state(last.id);
    // The state falls back to a fresh initial state when the last card has none.
    holdForUndo(DeletedCard { last, lastState ? *lastState : initialState(last), 0 });
    // The old list is kept so its pull work can be stopped and its cards purged after the lists
    // are empty.
    const std::vector<CardConfig> old = std::exchange(m_cardConfigs, {});
    m_cardStates.clear();
    emit cardConfigsChanged();
    emit cardStatesChanged();
    for (const CardConfig &c : old)
        stopPulls(m_services.pullWork, c);
    // The loop stops before the last card, so a single-card list purges nothing here.
    for (std::size_t i = 0; i + 1 < old.size(); ++i)
        purgeCard(old[i]);
    writeWidgetData();
}

bool CardManager::undoDelete()
{
    if (!m_deletedCard)
        return false;
    cancelUndoTimer();
    const DeletedCard deleted = *m_deletedCard;
    // The position is clamped: a card deleted at index 5 from a list that now has 2 cards goes
    // back at index 2, the end.
    const std::size_t configAt = std::min(deleted.index, m_cardConfigs.size());
    const std::size_t stateAt = std::min(deleted.index, m_cardStates.size());
    m_cardConfigs.insert(m_cardConfigs.begin() + static_cast<std::ptrdiff_t>(configAt), deleted.config);
    // The returned state is stamped with a revision newer than any it had before.
    stamp(*m_cardStates.insert(m_cardStates.begin() + static_cast<std::ptrdiff_t>(stateAt), deleted.state));
    emit cardConfigsChanged();
    // Counted again, however long it was gone: it keeps what it had.
    m_budget.set(deleted.config.id, pushbounds::keptBytes(deleted.state.result));
    emit cardStatesChanged();
    saveConfigs();
    startCardUpdates(deleted.config);
    // The hold is cleared only after the card is back in the list, so syncBudget counts it through
    // the whole undo.
    m_deletedCard.reset();
    emit deletedCardChanged();
    return true;
}

void CardManager::holdForUndo(DeletedCard deleted)
{
    // An overtaken deletion can no longer be undone: finish it now rather than leave its
    // secrets and cached result behind for good.
    if (m_deletedCard && m_deletedCard->config.id != deleted.config.id)
        purgeCard(m_deletedCard->config);
    m_deletedCard = std::move(deleted);
    emit deletedCardChanged();

    // Each new hold restarts the full kUndoWindow.
    cancelUndoTimer();
    QPointer<CardManager> self(this);
    m_undoTimer = m_services.scheduler.schedule(kUndoWindow, [self] {
        if (!self)
            return;
        // The id is cleared first, so cancelUndoTimer inside purgeDeletedCard does not cancel the
        // task that is already running.
        self->m_undoTimer = 0;
        self->purgeDeletedCard();
    });
}

void CardManager::purgeDeletedCard()
{
    if (!m_deletedCard)
        return;
    const CardConfig config = m_deletedCard->config;
    // The hold is reset before the purge, and the signal is emitted after it. When syncBudget then
    // runs, it no longer counts the card.
    m_deletedCard.reset();
    cancelUndoTimer();
    purgeCard(config);
    emit deletedCardChanged();
}

void CardManager::purgeCard(const CardConfig &config)
{
    // A card that came back under the same id (added again) keeps what it holds.
    if (configIndex(config.id))
        return;
    m_credentials.purgeCardSecrets(config.id);
    // Only OAuth2 cards have a client secret held by the pull work.
    if (config.authType == AuthType::oauth2)
        m_services.pullWork.deleteClientSecret(config.id);
    m_services.stateCache.removeEntry(config.id);
    // The cache entry goes at once, but writing the cache is only scheduled.
    m_services.stateCache.scheduleSave();
}

void CardManager::cancelUndoTimer()
{
    if (m_undoTimer)
        m_services.scheduler.cancel(m_undoTimer);
    m_undoTimer = 0;
}

void CardManager::prepareForQuit()
{
    // The purge runs first, so the cache flush that follows writes without the deleted card's
    // entry.
    purgeDeletedCard();
    m_services.stateCache.flush();
    m_services.widgetSnapshot.flush();
}

void CardManager::startCardUpdates(const CardConfig &config)
{
    QPointer<CardManager> self(this);
    if (isFile(config)) {
        startWatch(config);
    } else if (isScript(config)) {
        // The timer follows the first run; a card changed or deleted meanwhile keeps the
        // timer its own update set up.
        runScript(config, [self, config] {
            if (self && self->isCurrent(config))
                self->startScriptTimer(config);
        });
    } else if (isHttp(config)) {
        fetchHTTP(config, [self, config] {
            if (self && self->isCurrent(config))
                self->startHTTPTimer(config);
        });
    }
}

void CardManager::moveCard(int from, int to)
{
    const int count = static_cast<int>(m_cardConfigs.size());
    // Example: with [A, B, C], moveCard(0, 3) erases A and inserts it at 2, giving [B, C, A].
    // moveCard(2, 0) gives [C, A, B].
    if (from < 0 || from == to || from >= count || to < 0 || to > count)
        return;
    CardConfig moved = m_cardConfigs[static_cast<std::size_t>(from)];
    m_cardConfigs.erase(m_cardConfigs.begin() + from);
    // The index is shifted down by one when moving forward, because the erase has already moved
    // the later cards down.
    const int at = to < from ? to : to - 1;
    m_cardConfigs.insert(m_cardConfigs.begin() + at, std::move(moved));

    std::vector<CardState> states;
    states.reserve(m_cardStates.size());
    // States are rebuilt in the new definition order. A definition with no state adds nothing, and
    // states whose id has no definition are dropped.
    for (const CardConfig &c : m_cardConfigs) {
        if (const auto si = stateIndex(c.id))
            states.push_back(m_cardStates[*si]);
    }
    m_cardStates = std::move(states);
    // Moving a card stamps no new revision, because no state changed.
    emit cardConfigsChanged();
    emit cardStatesChanged();
    saveConfigs();
    writeWidgetData();
}

} // namespace quillpane
