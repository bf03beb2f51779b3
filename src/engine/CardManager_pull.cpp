// CardManager: the pull side's work as the store decides it. Fetches, script runs, timers and
// file watches go to the pull worker, and what it hands back is recorded here; refreshes, the
// online state and the default and sample cards are decided here too.
#include "engine/CardManager.h"

#include "engine/CardPullWork.h"
#include "model/ConsoleLog.h"

#include <QPointer>

#include <memory>

namespace quillpane {

namespace {

// Used by refreshOne to route a refresh of a card that has no pull mode. The prefix test with
// rfind(..., 0) matches only at the start, so "ai-weather" qualifies but "my-ai-feed" does not,
// and a card without a push identifier never does.
bool isAgentCard(const CardConfig &config)
{
    const std::string *identifier = config.source.pushIdentifier();
    return identifier && identifier->rfind("ai-", 0) == 0;
}

} // namespace

// ---- Timers and watches ----

void CardManager::startAllTimers()
{
    // Only HTTP pull cards get a repeating timer here; the pull worker derives each interval from
    // the card's settings.
    for (const CardConfig &c : m_cardConfigs) {
        if (c.source.isPull(PullMode::http))
            startHTTPTimer(c);
    }
}

void CardManager::startAllScriptTimers()
{
    // The loop walks a copy, so nothing the started scripts or their callbacks do to m_cardConfigs
    // can invalidate it. Some callbacks run at once, for example when a card has no script path.
    const std::vector<CardConfig> configs = m_cardConfigs;
    for (const CardConfig &c : configs) {
        if (!c.source.isPull(PullMode::script))
            continue;
        // The timer is started first and the script is then run once right away, so a script card
        // gets data without waiting a full interval.
        startScriptTimer(c);
        runScript(c);
    }
}

void CardManager::registerFileWatches()
{
    // Walks a copy for the same reason as startAllScriptTimers.
    const std::vector<CardConfig> configs = m_cardConfigs;
    for (const CardConfig &c : configs) {
        if (c.source.isPull(PullMode::file))
            startWatch(c);
    }
}

void CardManager::startHTTPTimer(const CardConfig &config)
{
    // The pull worker keeps this callback. The QPointer turns a tick that arrives after this
    // manager is destroyed into a no-op.
    QPointer<CardManager> self(this);
    m_services.pullWork.startTimer(config, [self](const CardConfig &card) {
        if (self)
            self->fetchHTTP(card);
    });
}

void CardManager::startScriptTimer(const CardConfig &config)
{
    QPointer<CardManager> self(this);
    m_services.pullWork.startScriptTimer(config, [self](const CardConfig &card) {
        if (self)
            self->runScript(card);
    });
}

void CardManager::startWatch(const CardConfig &config)
{
    QPointer<CardManager> self(this);
    // Only the card id is captured, so each read is recorded against the current state for that
    // id. An empty read records nothing.
    m_services.pullWork.startWatching(config, [self, id = config.id](std::optional<CardPullOutcome> read) {
        if (self && read)
            self->recordPull(id, std::move(*read));
    });
}

// ---- Fetches and script runs ----

void CardManager::fetchHTTP(const CardConfig &config, std::function<void()> done)
{
    // When offline, no request is sent. Loading is set, and then the offline error goes through
    // recordPull, whose recordResult clears loading again. The card then shows the error, or its
    // cached result marked stale. done still runs, so refresh chains keep moving.
    if (!m_isOnline) {
        setLoading(config.id, true);
        recordPull(config.id, CardPullOutcome { .result = CardFetchResult::error("No internet connection",
                                                                                 CardErrorType::offline) });
        if (done)
            done();
        return;
    }
    // markLoading is the worker's "started" callback and finishPull its completion; both find the
    // card by id when they fire.
    m_services.pullWork.fetchHTTP(config, markLoading(config.id), finishPull(config.id, std::move(done)));
}

void CardManager::runScript(const CardConfig &config, std::function<void()> done)
{
    // The worker can fail before calling "started", for example when there is no script path.
    // Loading is then never set, and the error is recorded directly.
    m_services.pullWork.runScript(config, markLoading(config.id), finishPull(config.id, std::move(done)));
}

std::function<void()> CardManager::markLoading(const Uuid &id)
{
    QPointer<CardManager> self(this);
    return [self, id] {
        if (self)
            self->setLoading(id, true);
    };
}

std::function<void(std::optional<CardPullOutcome>)> CardManager::finishPull(const Uuid &id,
                                                                            std::function<void()> done)
{
    QPointer<CardManager> self(this);
    // done runs in every case, even when the manager is gone or the outcome is empty, so callers
    // waiting for completion are always released. An empty outcome leaves the state untouched.
    return [self, id, done = std::move(done)](std::optional<CardPullOutcome> outcome) {
        if (self && outcome)
            self->recordPull(id, std::move(*outcome));
        if (done)
            done();
    };
}

void CardManager::recordPull(const Uuid &id, CardPullOutcome outcome)
{
    // Outcomes for cards removed in the meantime are dropped. When replacesActions is false, a
    // null actions pointer keeps the card's existing actions.
    if (const auto index = stateIndex(id))
        recordResult(*index, std::move(outcome.result), outcome.replacesActions ? &outcome.actions : nullptr);
}

// ---- Refreshes and the network ----

void CardManager::refreshAll(std::function<void()> done)
{
    // Each step of the chain shares one snapshot of the definitions, so adding or removing cards
    // during a refresh cannot shift the positions being walked.
    refreshFrom(std::make_shared<const std::vector<CardConfig>>(m_cardConfigs), 0, std::move(done));
}

void CardManager::refreshCard(const Uuid &cardId, std::function<void()> done)
{
    const CardConfig *found = config(cardId);
    if (!found) {
        if (done)
            done();
        return;
    }
    // A copy is passed so that the refresh does not depend on a pointer into m_cardConfigs while
    // it runs.
    refreshOne(CardConfig(*found), std::move(done));
}

void CardManager::refreshOne(const CardConfig &config, std::function<void()> done)
{
    // HTTP and script refreshes hand done to the asynchronous work. File and agent refreshes only
    // send the request and then call done at once, without waiting for the result.
    if (config.source.isPull(PullMode::http))
        return fetchHTTP(config, std::move(done));
    if (config.source.isPull(PullMode::script))
        return runScript(config, std::move(done));
    if (config.source.isPull(PullMode::file))
        m_services.pullWork.reloadFile(config.id);
    else if (isAgentCard(config))
        m_services.pullWork.refreshAgents();
    // Cards with no pull mode that are not agent cards are simply acknowledged.
    if (done)
        done();
}

void CardManager::refreshFrom(std::shared_ptr<const std::vector<CardConfig>> configs, std::size_t next,
                              std::function<void()> done)
{
    // Cards are refreshed strictly one after another. With three cards: 0 runs, its done starts 1,
    // then 2, and then next becomes 3, which reaches the size and calls the caller's done.
    if (next >= configs->size()) {
        if (done)
            done();
        return;
    }
    QPointer<CardManager> self(this);
    refreshOne((*configs)[next], [self, configs, next, done] {
        if (self)
            self->refreshFrom(configs, next + 1, done);
    });
}

void CardManager::networkPathChanged(bool satisfied)
{
    // Only the offline-to-online transition triggers a full refresh. Repeated "satisfied" reports
    // while already online do not refetch.
    const bool wasOnline = m_isOnline;
    setOnline(satisfied);
    if (!wasOnline && satisfied)
        refreshAll();
}

// ---- File access ----

void CardManager::reauthorizeFileAccess(const Uuid &cardId)
{
    const CardConfig *found = config(cardId);
    // Reauthorization applies only to file-pull cards that have a watch path; anything else is
    // logged and ignored.
    if (!found || !found->source.isPull(PullMode::file) || !found->fileWatchPath) {
        printLine("CardManager: reauthorizeFileAccess - card not found or not a file watch card");
        return;
    }
    printLine("CardManager: reauthorizeFileAccess for path: '" + *found->fileWatchPath + "'");
    // The card is updated only when the worker produces a config with a fresh bookmark. Otherwise
    // it is left as it was.
    if (const std::optional<CardConfig> card = m_services.pullWork.reauthorizeFile(*found))
        updateCard(*card);
}

// ---- Default and sample cards ----

void CardManager::installDefaultCards()
{
    // Each card the worker returns is added through addCard, in the order returned.
    for (const CardConfig &card : m_services.pullWork.installDefaultCards())
        addCard(card);
}

void CardManager::addDefaultScriptCards()
{
    for (const CardConfig &card : m_services.pullWork.defaultScriptCards())
        addCard(card);
}

void CardManager::loadSampleCards()
{
    for (const CardConfig &card : m_services.pullWork.sampleCards())
        addCard(card);
}

} // namespace quillpane
