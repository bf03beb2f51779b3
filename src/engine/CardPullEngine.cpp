#include "engine/CardPullEngine.h"

#include "engine/AgentRefresher.h"
#include "engine/CardManager.h"
#include "engine/DefaultCards.h"
#include "engine/FileBookmarkManager.h"
#include "engine/HTTPPull.h"
#include "engine/NetworkMonitor.h"
#include "engine/ScriptOutput.h"
#include "model/Clock.h"
#include "model/ConsoleLog.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/ScriptExecutor.h"
#include "sources/SecureURLSession.h"

#include <QPointer>

#include <cmath>

namespace quillpane {

namespace {

bool isAgentCard(const CardConfig &config)
{
    const std::string *identifier = config.source.pushIdentifier();
    return identifier && identifier->rfind("ai-", 0) == 0;
}

} // namespace

std::chrono::milliseconds CardPullEngine::timerInterval(double seconds)
{
    // A timer that fires without pause (or overflows) would spin the event loop.
    const double lowest = std::chrono::duration<double>(kMinimumInterval).count();
    const double highest = std::chrono::duration<double>(kMaximumInterval).count();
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
        m_ownFileWatches = std::make_unique<FileWatchManager>(*this, m_services.clock);
        m_fileWatches = m_ownFileWatches.get();
    }
}

CardPullEngine::~CardPullEngine()
{
    for (auto *timers : { &m_timers, &m_scriptTimers }) {
        for (const auto &[id, timer] : *timers)
            m_services.scheduler.cancel(timer.task);
        timers->clear();
    }
}

QString CardPullEngine::scriptsFolder() const
{
    return m_services.scriptsFolder.isEmpty() ? DefaultCards::defaultScriptsFolder()
                                              : m_services.scriptsFolder;
}

// ---- Network monitor ----

void CardPullEngine::startNetworkMonitor(CardManager &manager)
{
    m_manager = &manager;
    if (!m_services.watchNetwork || m_networkMonitor)
        return;
    m_networkMonitor = new NetworkMonitor(this);
    connect(m_networkMonitor, &NetworkMonitor::pathChanged, this, &CardPullEngine::networkPathChanged);
    m_networkMonitor->start();
}

void CardPullEngine::networkPathChanged(bool satisfied)
{
    if (!m_manager)
        return;
    const bool wasOnline = m_manager->isOnline();
    m_manager->setOnline(satisfied);
    if (!wasOnline && satisfied)
        refreshAll();
}

// ---- Default cards ----

void CardPullEngine::installDefaultCards(CardManager &manager)
{
    m_manager = &manager;
    DefaultCards::install(manager, m_services.defaults, scriptsFolder());
}

void CardPullEngine::addDefaultScriptCards()
{
    if (m_manager)
        DefaultCards::addDefaultScriptCards(*m_manager, scriptsFolder());
}

void CardPullEngine::loadSampleCards()
{
    if (m_manager)
        DefaultCards::loadSampleCards(*m_manager,
                                      m_services.samplesBaseURL.value_or(DefaultCards::samplesBaseURL()));
}

// ---- HTTP pull ----

void CardPullEngine::record(const Uuid &cardId, const CardFetchResult &result, const Done &done)
{
    if (m_manager)
        m_manager->updateState(cardId, result);
    if (done)
        done();
}

void CardPullEngine::fetchHTTP(const CardConfig &config, Done done)
{
    if (!m_manager) {
        if (done)
            done();
        return;
    }
    m_manager->setLoading(config.id, true);
    if (!m_manager->isOnline())
        return record(config.id, CardFetchResult::error("No internet connection", CardErrorType::offline),
                      done);
    const std::optional<QUrl> url = HTTPPull::parseURL(config.url);
    if (!url)
        return record(config.id, CardFetchResult::error("Invalid URL format", CardErrorType::invalidURL),
                      done);

    QPointer<CardPullEngine> self(this);
    switch (config.authType) {
    case AuthType::none: {
        if (!m_services.scriptTokens.takesScriptToken(*url))
            return sendFetch(config, *url, std::nullopt, std::move(done));
        auto onToken = [self, config, url = *url, done](ScriptTokenSource::Result result) mutable {
            if (!self)
                return;
            if (!result.token)
                return self->record(config.id,
                                    CardFetchResult::error("Quillpane script auth failed: " + result.error,
                                                           CardErrorType::authenticationError),
                                    done);
            self->sendFetch(config, url, "Bearer " + *result.token, std::move(done));
        };
        m_services.scriptTokens.token(this, std::move(onToken));
        return;
    }
    case AuthType::oauth2:
        if (!config.oauth2Config)
            return sendFetch(config, *url, std::nullopt, std::move(done));
        m_services.oauth2.getToken(
            config.id, *config.oauth2Config, this,
            [self, config, url = *url, done](OAuth2Result<std::string> token) mutable {
                if (!self)
                    return;
                if (!token.ok())
                    return self->record(
                        config.id,
                        CardFetchResult::error("OAuth2 auth failed: " + localizedDescription(*token.error),
                                               CardErrorType::authenticationError),
                        done);
                self->sendFetch(config, url, "Bearer " + *token.value, std::move(done));
            });
        return;
    case AuthType::basic:
    case AuthType::bearer:
        return sendFetch(config, *url, HTTPPull::staticAuthorization(config), std::move(done));
    }
}

void CardPullEngine::sendFetch(const CardConfig &config, const QUrl &url,
                               const std::optional<std::string> &authorization, Done done)
{
    const URLRequest request = HTTPPull::makeRequest(config, url, authorization, m_services.clock.now());
    QPointer<CardPullEngine> self(this);
    m_services.session.data(request, this, [self, config, done = std::move(done)](SecureURLResult result) {
        if (!self)
            return;
        if (!result.ok())
            return self->record(config.id, HTTPPull::transportError(*result.error), done);
        HTTPPull::Outcome outcome = HTTPPull::readResponse(config, result.data, result.response);
        if (self->m_manager) {
            self->m_manager->updateState(config.id, outcome.result);
            if (outcome.replacesActions)
                self->m_manager->setActions(config.id, outcome.actions);
        }
        if (done)
            done();
    });
}

// ---- Scripts ----

void CardPullEngine::runScript(const CardConfig &config, Done done)
{
    if (!config.source.isPull(PullMode::script) || !config.scriptPath)
        return record(config.id,
                      CardFetchResult::error("No script path configured", CardErrorType::invalidURL), done);
    if (m_manager)
        m_manager->setLoading(config.id, true);
    QPointer<CardPullEngine> self(this);
    m_services.scripts.execute(*config.scriptPath, std::nullopt, this,
                               [self, config, done = std::move(done)](ScriptResult result) {
                                   if (self)
                                       self->record(config.id, ScriptOutput::read(result, config), done);
                               });
}

// ---- Timers ----

std::optional<std::chrono::milliseconds> CardPullEngine::timerInterval(const Uuid &cardId) const
{
    const auto it = m_timers.find(cardId);
    return it == m_timers.end() ? std::nullopt : std::optional(it->second.interval);
}

std::optional<std::chrono::milliseconds> CardPullEngine::scriptTimerInterval(const Uuid &cardId) const
{
    const auto it = m_scriptTimers.find(cardId);
    return it == m_scriptTimers.end() ? std::nullopt : std::optional(it->second.interval);
}

void CardPullEngine::startTimer(const CardConfig &config)
{
    if (!config.source.isPull(PullMode::http))
        return;
    startRepeating(m_timers, config, timerInterval(config.refreshInterval),
                   [this](const CardConfig &card) { fetchHTTP(card, {}); });
}

void CardPullEngine::startScriptTimer(const CardConfig &config)
{
    if (!config.source.isPull(PullMode::script) || !config.scriptRefreshInterval ||
        !(*config.scriptRefreshInterval > 0))
        return;
    startRepeating(m_scriptTimers, config, timerInterval(*config.scriptRefreshInterval),
                   [this](const CardConfig &card) { runScript(card, {}); });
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
    stop(timers, config.id);
    const std::uint64_t serial = m_nextSerial++;
    timers[config.id] = Timer { 0, serial, interval };
    scheduleTick(timers, config.id, serial, config, std::move(tick));
}

// A repeating timer is a chain of one-shot tasks; each tick holds the card as it was when
// the timer was made, and schedules the next tick before it runs.
void CardPullEngine::scheduleTick(std::map<Uuid, Timer> &timers, const Uuid &cardId, std::uint64_t serial,
                                  const CardConfig &config, Tick tick)
{
    const auto it = timers.find(cardId);
    if (it == timers.end() || it->second.serial != serial)
        return;
    std::map<Uuid, Timer> *map = &timers;
    it->second.task =
        m_services.scheduler.schedule(it->second.interval, [this, map, cardId, serial, config, tick] {
            const auto current = map->find(cardId);
            if (current == map->end() || current->second.serial != serial)
                return;
            scheduleTick(*map, cardId, serial, config, tick);
            tick(config);
        });
}

// ---- File watches ----

void CardPullEngine::startWatching(const CardConfig &config)
{
    m_fileWatches->startWatching(config.id, config);
}

void CardPullEngine::stopWatching(const Uuid &cardId)
{
    m_fileWatches->stopWatching(cardId);
}

void CardPullEngine::updateState(const Uuid &cardId, const CardFetchResult &result)
{
    if (m_manager)
        m_manager->updateState(cardId, result);
}

void CardPullEngine::updateStateWithActions(const Uuid &cardId, const CardFetchResult &result,
                                            const std::optional<std::vector<CardAction>> &actions)
{
    if (m_manager)
        m_manager->updateStateWithActions(cardId, result, actions);
}

void CardPullEngine::reauthorizeFileAccess(const Uuid &cardId)
{
    const CardConfig *found = m_manager ? m_manager->config(cardId) : nullptr;
    if (!found || !found->source.isPull(PullMode::file) || !found->fileWatchPath) {
        printLine("CardManager: reauthorizeFileAccess - card not found or not a file watch card");
        return;
    }
    CardConfig card = *found;
    printLine("CardManager: reauthorizeFileAccess for path: '" + *card.fileWatchPath + "'");
    const auto bookmark = m_services.bookmarks.refreshBookmark(*card.fileWatchPath);
    if (!bookmark)
        return;
    card.fileWatchBookmarkData = *bookmark;
    m_manager->updateCard(card);
}

// ---- OAuth2 ----

void CardPullEngine::deleteClientSecret(const Uuid &cardId)
{
    m_services.oauth2.deleteClientSecret(cardId);
}

// ---- Refresh dispatch ----

void CardPullEngine::refreshOne(const CardConfig &config, Done done)
{
    if (config.source.isPull(PullMode::http))
        return fetchHTTP(config, std::move(done));
    if (config.source.isPull(PullMode::script))
        return runScript(config, std::move(done));
    if (config.source.isPull(PullMode::file))
        m_fileWatches->reloadFile(config.id);
    else if (isAgentCard(config) && m_services.agents)
        m_services.agents->refreshAll();
    if (done)
        done();
}

void CardPullEngine::refreshAll(Done done)
{
    if (!m_manager) {
        if (done)
            done();
        return;
    }
    refreshFrom(std::make_shared<const std::vector<CardConfig>>(m_manager->cardConfigs()), 0,
                std::move(done));
}

void CardPullEngine::refreshFrom(std::shared_ptr<const std::vector<CardConfig>> configs, std::size_t next,
                                 Done done)
{
    if (next >= configs->size()) {
        if (done)
            done();
        return;
    }
    QPointer<CardPullEngine> self(this);
    refreshOne((*configs)[next], [self, configs, next, done] {
        if (self)
            self->refreshFrom(configs, next + 1, done);
    });
}

void CardPullEngine::refreshCard(const Uuid &cardId, Done done)
{
    const CardConfig *config = m_manager ? m_manager->config(cardId) : nullptr;
    if (!config) {
        if (done)
            done();
        return;
    }
    refreshOne(CardConfig(*config), std::move(done));
}

} // namespace quillpane
