/*
 * Carries out the pull work for cards: HTTP fetches with their authorization, script runs,
 * repeating timers and file watches, each reporting back through a completion that receives a
 * CardPullOutcome. fetchHTTP first settles the Authorization header (a script token, an OAuth2
 * token or a static one), then sendFetch issues the request and turns the response into a result.
 * Timers live in two maps keyed by card id; each entry is a chain of one-shot scheduler tasks,
 * tagged with a serial so that a stopped or restarted timer's pending task does nothing. File
 * watches go to a FileWatchManager, which is either supplied or owned, and updateState and
 * updateStateWithActions pass reads to the completion registered for that card.
 */
#include "engine/CardPullEngine.h"

#include "engine/AgentRefresher.h"
#include "engine/DefaultCards.h"
#include "engine/FileBookmarkManager.h"
#include "engine/HTTPPull.h"
#include "engine/NetworkMonitor.h"
#include "model/Clock.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/ScriptExecutor.h"
#include "sources/ScriptOutput.h"
#include "sources/SecureURLSession.h"

#include <QPointer>

#include <cmath>

namespace quillpane {

namespace {

// Failures found before anything is sent.
CardPullOutcome failure(std::string message, CardErrorType type)
{
    return CardPullOutcome { .result = CardFetchResult::error(std::move(message), type) };
}

} // namespace

// Clamps a refresh interval to the bounds and rounds it to milliseconds; for example, 2.5 s gives
// 2500 ms when that lies within the bounds.
std::chrono::milliseconds CardPullEngine::timerInterval(double seconds)
{
    // A timer that fires without pause (or overflows) would spin the event loop.
    const double lowest = std::chrono::duration<double>(kMinimumInterval).count();
    const double highest = std::chrono::duration<double>(kMaximumInterval).count();
    // NaN fails every comparison, so it is caught explicitly; an infinite interval falls into the
    // upper bound.
    if (std::isnan(seconds) || seconds <= lowest)
        return kMinimumInterval;
    if (seconds >= highest)
        return kMaximumInterval;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

CardPullEngine::CardPullEngine(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    if (m_services.fileWatches) {
        m_fileWatches = m_services.fileWatches;
    } else {
        // The owned manager lives exactly as long as the engine, and m_fileWatches points into it.
        m_ownFileWatches = std::make_unique<FileWatchManager>(*this, m_services.clock);
        m_fileWatches = m_ownFileWatches.get();
    }
}

CardPullEngine::~CardPullEngine()
{
    // Every pending tick task is cancelled, because the scheduled closures capture this and must
    // not run after destruction.
    for (auto *timers : { &m_timers, &m_scriptTimers }) {
        for (const auto &[id, timer] : *timers)
            m_services.scheduler.cancel(timer.task);
        timers->clear();
    }
}

// ---- Network monitor ----

void CardPullEngine::startNetworkMonitor(std::function<void(bool satisfied)> changed)
{
    // The monitor is started at most once. Later calls and their callbacks are ignored, and none
    // is started unless watchNetwork is set.
    if (!m_services.watchNetwork || m_networkMonitor)
        return;
    // Parented to the engine, so Qt deletes it along with the engine.
    m_networkMonitor = new NetworkMonitor(this);
    connect(m_networkMonitor, &NetworkMonitor::pathChanged, this, std::move(changed));
    m_networkMonitor->start();
}

// ---- HTTP pull ----

void CardPullEngine::fetchHTTP(const CardConfig &config, Started started, Completion done)
{
    // "started" fires before the URL is checked, so even an invalid URL marks the card as loading
    // until done reports the error.
    started();
    const std::optional<QUrl> url = HTTPPull::parseURL(config.url);
    if (!url)
        return done(failure("Invalid URL format", CardErrorType::invalidURL));

    QPointer<CardPullEngine> self(this);
    switch (config.authType) {
    case AuthType::none: {
        // With no auth type, a script token is fetched only when the token source says the URL
        // takes one; otherwise the request goes out without authorization.
        if (!m_services.scriptTokens.takesScriptToken(*url))
            return sendFetch(config, *url, std::nullopt, std::move(done));
        auto onToken = [self, config, url = *url, done](ScriptTokenSource::Result result) mutable {
            if (!self)
                return;
            if (!result.token)
                return done(failure("Quillpane script auth failed: " + result.error,
                                    CardErrorType::authenticationError));
            self->sendFetch(config, url, "Bearer " + *result.token, std::move(done));
        };
        m_services.scriptTokens.token(this, std::move(onToken));
        return;
    }
    case AuthType::oauth2:
        // An OAuth2 card with no OAuth2 settings is fetched without an Authorization header.
        if (!config.oauth2Config)
            return sendFetch(config, *url, std::nullopt, std::move(done));
        m_services.oauth2.getToken(
            config.id, *config.oauth2Config, this,
            [self, config, url = *url, done](OAuth2Result<std::string> token) mutable {
                if (!self)
                    return;
                if (!token.ok())
                    return done(failure("OAuth2 auth failed: " + localizedDescription(*token.error),
                                        CardErrorType::authenticationError));
                self->sendFetch(config, url, "Bearer " + *token.value, std::move(done));
            });
        return;
    case AuthType::basic:
    case AuthType::bearer:
        // Basic and bearer headers come straight from the card's stored settings.
        return sendFetch(config, *url, HTTPPull::staticAuthorization(config), std::move(done));
    }
}

void CardPullEngine::sendFetch(const CardConfig &config, const QUrl &url,
                               const std::optional<std::string> &authorization, Completion done)
{
    const URLRequest request = HTTPPull::makeRequest(config, url, authorization, m_services.clock.now());
    m_services.session.data(request, this, [config, done = std::move(done)](SecureURLResult result) {
        // A transport failure becomes an error result. Otherwise readResponse decides both the
        // result and whether the card's actions are replaced.
        if (!result.ok())
            return done(CardPullOutcome { .result = HTTPPull::transportError(*result.error) });
        HTTPPull::Outcome outcome = HTTPPull::readResponse(config, result.data, result.response);
        done(CardPullOutcome { .result = std::move(outcome.result),
                               .replacesActions = outcome.replacesActions,
                               .actions = std::move(outcome.actions) });
    });
}

// ---- Scripts ----

void CardPullEngine::runScript(const CardConfig &config, Started started, Completion done)
{
    // An imported script card has no script: its path stays on the machine it came from.
    if (!config.source.isPull(PullMode::script) || !config.scriptPath || config.scriptPath->empty())
        return done(failure(std::string(kNoScriptMessage), CardErrorType::invalidURL));
    // The early failure above returns before this point, so a card without a script is never
    // marked as loading.
    started();
    m_services.scripts.execute(*config.scriptPath, std::nullopt, this,
                               [config, done = std::move(done)](ScriptResult result) {
                                   // The executor's result is turned into a card result according
                                   // to the card's configuration.
                                   done(CardPullOutcome { .result = ScriptOutput::read(result, config) });
                               });
}

// ---- Timers ----

std::optional<std::chrono::milliseconds> CardPullEngine::timerInterval(const Uuid &cardId) const
{
    // Returns nothing when the card has no HTTP timer running.
    const auto it = m_timers.find(cardId);
    return it == m_timers.end() ? std::nullopt : std::optional(it->second.interval);
}

std::optional<std::chrono::milliseconds> CardPullEngine::scriptTimerInterval(const Uuid &cardId) const
{
    const auto it = m_scriptTimers.find(cardId);
    return it == m_scriptTimers.end() ? std::nullopt : std::optional(it->second.interval);
}

void CardPullEngine::startTimer(const CardConfig &config, Tick tick)
{
    if (!config.source.isPull(PullMode::http))
        return;
    startRepeating(m_timers, config, timerInterval(config.refreshInterval), std::move(tick));
}

void CardPullEngine::startScriptTimer(const CardConfig &config, Tick tick)
{
    // A script timer needs an interval greater than zero. Writing the test as !(x > 0) also
    // rejects NaN.
    if (!config.source.isPull(PullMode::script) || !config.scriptRefreshInterval ||
        !(*config.scriptRefreshInterval > 0))
        return;
    startRepeating(m_scriptTimers, config, timerInterval(*config.scriptRefreshInterval), std::move(tick));
}

void CardPullEngine::stopTimer(const Uuid &cardId)
{
    stop(m_timers, cardId);
}

void CardPullEngine::stopScriptTimer(const Uuid &cardId)
{
    stop(m_scriptTimers, cardId);
}

void CardPullEngine::stop(std::map<Uuid, Timer> &timers, const Uuid &cardId)
{
    const auto it = timers.find(cardId);
    if (it == timers.end())
        return;
    m_services.scheduler.cancel(it->second.task);
    timers.erase(it);
}

void CardPullEngine::startRepeating(std::map<Uuid, Timer> &timers, const CardConfig &config,
                                    std::chrono::milliseconds interval, Tick tick)
{
    // Starting a timer replaces any existing one for the card, and the fresh serial makes the old
    // chain's pending task stale.
    stop(timers, config.id);
    const std::uint64_t serial = m_nextSerial++;
    // The task handle starts at 0 and is set when scheduleTick schedules the first task.
    timers[config.id] = Timer { 0, serial, interval };
    scheduleTick(timers, config.id, serial, config, std::move(tick));
}

// A repeating timer is a chain of one-shot tasks; each tick holds the card as it was when
// the timer was made, and schedules the next tick before it runs.
void CardPullEngine::scheduleTick(std::map<Uuid, Timer> &timers, const Uuid &cardId, std::uint64_t serial,
                                  const CardConfig &config, Tick tick)
{
    const auto it = timers.find(cardId);
    // A missing entry or a newer serial means the timer was stopped or restarted, so the chain
    // ends here.
    if (it == timers.end() || it->second.serial != serial)
        return;
    // A pointer to the member map is captured so that the closure can look it up again when it
    // fires.
    std::map<Uuid, Timer> *map = &timers;
    it->second.task =
        m_services.scheduler.schedule(it->second.interval, [this, map, cardId, serial, config, tick] {
            const auto current = map->find(cardId);
            if (current == map->end() || current->second.serial != serial)
                return;
            // The next task is scheduled before the tick runs, so a stop or restart triggered by
            // the tick cancels that new task through the updated handle.
            scheduleTick(*map, cardId, serial, config, tick);
            tick(config);
        });
}

// ---- File watches ----

void CardPullEngine::startWatching(const CardConfig &config, Completion read)
{
    // The completion is registered before the watch starts, so a read delivered while watching
    // begins still finds it.
    m_fileReads[config.id] = std::move(read);
    m_fileWatches->startWatching(config.id, config);
}

void CardPullEngine::stopWatching(const Uuid &cardId)
{
    m_fileWatches->stopWatching(cardId);
    // Once the completion is erased, any further reads for the card are dropped in deliverRead.
    m_fileReads.erase(cardId);
}

void CardPullEngine::reloadFile(const Uuid &cardId)
{
    m_fileWatches->reloadFile(cardId);
}

void CardPullEngine::deliverRead(const Uuid &cardId, CardPullOutcome outcome)
{
    const auto it = m_fileReads.find(cardId);
    if (it == m_fileReads.end())
        return;
    // A copy: the store may stop or restart this watch while it records the read.
    const Completion read = it->second;
    read(std::move(outcome));
}

void CardPullEngine::updateState(const Uuid &cardId, const CardFetchResult &result)
{
    deliverRead(cardId, CardPullOutcome { .result = result });
}

void CardPullEngine::updateStateWithActions(const Uuid &cardId, const CardFetchResult &result,
                                            const std::optional<std::vector<CardAction>> &actions)
{
    // replacesActions is true only when actions are present; an empty optional leaves the card's
    // actions as they are.
    deliverRead(cardId, CardPullOutcome { .result = result, .replacesActions = actions.has_value(), .actions = actions });
}

std::optional<CardConfig> CardPullEngine::reauthorizeFile(const CardConfig &config)
{
    // Without a watch path or a refreshed bookmark, nothing is returned and the caller leaves the
    // card unchanged.
    if (!config.fileWatchPath)
        return std::nullopt;
    const auto bookmark = m_services.bookmarks.refreshBookmark(*config.fileWatchPath);
    if (!bookmark)
        return std::nullopt;
    CardConfig card = config;
    card.fileWatchBookmarkData = *bookmark;
    return card;
}

// ---- Default and sample cards ----

QString CardPullEngine::scriptsFolder() const
{
    // An empty configured folder falls back to the default scripts folder.
    return m_services.scriptsFolder.isEmpty() ? DefaultCards::defaultScriptsFolder() : m_services.scriptsFolder;
}

std::vector<CardConfig> CardPullEngine::installDefaultCards()
{
    return DefaultCards::install(m_services.defaults, scriptsFolder());
}

std::vector<CardConfig> CardPullEngine::defaultScriptCards()
{
    return DefaultCards::defaultScriptCards(scriptsFolder());
}

std::vector<CardConfig> CardPullEngine::sampleCards()
{
    // A configured samples base URL overrides the default one.
    return DefaultCards::sampleCards(m_services.samplesBaseURL.value_or(DefaultCards::samplesBaseURL()));
}

// ---- Agents ----

void CardPullEngine::refreshAgents()
{
    // Agent refresh is optional and is skipped when no refresher was supplied.
    if (m_services.agents)
        m_services.agents->refreshAll();
}

// ---- OAuth2 ----

void CardPullEngine::deleteClientSecret(const Uuid &cardId)
{
    m_services.oauth2.deleteClientSecret(cardId);
}

} // namespace quillpane
