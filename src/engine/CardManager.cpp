#include "engine/CardManager.h"

#include "engine/CardPullEngine.h"
#include "engine/CardPullWork.h"
#include "engine/CardStateCache.h"
#include "model/ConsoleLog.h"
#include "engine/NullAgentRefresher.h"
#include "engine/SettingsManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/Json.h"
#include "model/records/CardExport.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/QtTimerScheduler.h"
#include "platform/linux/SharedPlatform.h"
#include "platform/SystemClock.h"
#include "platform/WidgetReloader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace quillpane {

namespace {

CardManager *g_shared = nullptr;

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

// A record from an older store still carries secrets in the card list itself.
bool hasStoredSecrets(const CardConfig &c)
{
    if (c.basicUsername || c.basicPassword || c.bearerToken)
        return true;
    return c.actionAuth &&
        (c.actionAuth->basicUsername || c.actionAuth->basicPassword || c.actionAuth->bearerToken);
}

// Keys in byte order at every level, as the export document is written.
Json sortedKeys(const Json &value)
{
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(sortedKeys(element));
        return out;
    }
    if (!value.is_object())
        return value;
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    Json out = Json::object();
    for (const std::string &key : keys)
        out[key] = sortedKeys(value.at(key));
    return out;
}

} // namespace

CardManager::CardManager(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_credentials(services.secrets)
{
    m_services.pullWork.startNetworkMonitor(*this);
    loadConfigs();
    m_services.pullWork.installDefaultCards(*this);
    startAllTimers();
    QPointer<CardManager> self(this);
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
    for (Scheduler::TaskId task : { m_undoTimer, m_startupTask, m_nextTurnTask }) {
        if (task)
            m_services.scheduler.cancel(task);
    }
    if (g_shared == this)
        g_shared = nullptr;
}

CardManager &CardManager::shared()
{
    if (g_shared)
        return *g_shared;
    static QtTimerScheduler scheduler;
    static SystemClock clock;
    UserDefaults &defaults = sharedPlatform::standardDefaults();
    SecretStore &secrets = sharedPlatform::secretStore();
    static CardStateCache cache(scheduler);
    static WidgetReloader reloader;
    static WidgetSnapshotWriter snapshot(&sharedPlatform::appGroupDefaults(), reloader, scheduler);
    static NullAgentRefresher agents;
    static CardPullEngine pullWork([] {
        CardPullEngine::Services services { scheduler, clock, sharedPlatform::standardDefaults() };
        services.agents = &agents;
        return services;
    }());
    static const bool pullWorkShared = [] {
        CardPullEngine::setShared(&pullWork);
        FileWatchManager::setShared(&pullWork.fileWatches());
        return true;
    }();
    (void)pullWorkShared;
    static CardManager instance(
        Services { defaults, secrets, cache, snapshot, pullWork, scheduler, clock, {}, {} });
    return instance;
}

void CardManager::setShared(CardManager *instance)
{
    g_shared = instance;
}

void CardManager::setOnline(bool online)
{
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
    return index ? &m_cardConfigs[*index] : nullptr;
}

const CardState *CardManager::state(const Uuid &id) const
{
    const auto index = stateIndex(id);
    return index ? &m_cardStates[*index] : nullptr;
}

bool CardManager::isCurrent(const CardConfig &config) const
{
    const CardConfig *current = this->config(config.id);
    return current && *current == config;
}

bool CardManager::persistCardState() const
{
    if (m_services.persistCardState)
        return m_services.persistCardState();
    return SettingsManager::shared().persistCardState();
}

// ---- Card store ----

void CardManager::addCard(const CardConfig &config)
{
    m_cardConfigs.push_back(config);
    emit cardConfigsChanged();
    if (saveCredentials(config))
        m_unmigratedSecrets.erase(config.id);
    saveConfigs();
    m_cardStates.push_back(initialState(config));
    stamp(m_cardStates.back());
    emit cardStatesChanged();
    startCardUpdates(config);
}

void CardManager::updateCard(const CardConfig &config)
{
    const auto index = configIndex(config.id);
    if (!index)
        return;
    const CardConfig old = m_cardConfigs[*index];
    m_cardConfigs[*index] = config;
    emit cardConfigsChanged();
    if (saveCredentials(config))
        m_unmigratedSecrets.erase(config.id);
    saveConfigs();
    if (const auto si = stateIndex(config.id)) {
        m_cardStates[*si].config = config;
        stamp(m_cardStates[*si]);
        emit cardStatesChanged();
    }

    CardPullWork &work = m_services.pullWork;
    if (isScript(old) && !isScript(config))
        work.stopScriptTimer(config.id);
    if (isFile(old) && !isFile(config))
        work.stopWatching(config.id);
    work.stopTimer(config.id);
    work.stopScriptTimer(config.id);
    if (isHttp(config)) {
        work.startTimer(config);
        fetchHTTP(config);
    } else if (isFile(config)) {
        work.startWatching(config);
    } else if (isScript(config)) {
        work.startScriptTimer(config);
        runScript(config);
    }
}

void CardManager::deleteCard(const CardConfig &config)
{
    const auto index = configIndex(config.id);
    if (!index || !stateIndex(config.id))
        return;
    const CardState stateCopy = m_cardStates[*stateIndex(config.id)];

    // An overtaken deletion can no longer be undone: finish it now rather than leave its
    // secrets and cached result behind for good.
    if (m_deletedCard && m_deletedCard->config.id != config.id)
        purgeCard(m_deletedCard->config);
    m_deletedCard = DeletedCard { config, stateCopy, *index };
    emit deletedCardChanged();

    cancelUndoTimer();
    QPointer<CardManager> self(this);
    m_undoTimer = m_services.scheduler.schedule(kUndoWindow, [self] {
        if (!self)
            return;
        self->m_undoTimer = 0;
        self->purgeDeletedCard();
    });

    const auto sameId = [&](const auto &item) {
        return item.id == config.id;
    };
    std::erase_if(m_cardConfigs, sameId);
    std::erase_if(m_cardStates, sameId);
    emit cardConfigsChanged();
    emit cardStatesChanged();

    m_services.pullWork.stopTimer(config.id);
    m_services.pullWork.stopScriptTimer(config.id);
    if (isFile(config))
        m_services.pullWork.stopWatching(config.id);

    saveConfigs();
    writeWidgetData();
}

bool CardManager::undoDelete()
{
    if (!m_deletedCard)
        return false;
    cancelUndoTimer();
    const DeletedCard deleted = *m_deletedCard;
    const std::size_t configAt = std::min(deleted.index, m_cardConfigs.size());
    const std::size_t stateAt = std::min(deleted.index, m_cardStates.size());
    m_cardConfigs.insert(m_cardConfigs.begin() + static_cast<std::ptrdiff_t>(configAt), deleted.config);
    stamp(*m_cardStates.insert(m_cardStates.begin() + static_cast<std::ptrdiff_t>(stateAt), deleted.state));
    emit cardConfigsChanged();
    emit cardStatesChanged();
    saveConfigs();
    startCardUpdates(deleted.config);
    m_deletedCard.reset();
    emit deletedCardChanged();
    return true;
}

void CardManager::purgeDeletedCard()
{
    if (!m_deletedCard)
        return;
    const CardConfig config = m_deletedCard->config;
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
    m_credentials.deleteAllCredentials(config.id);
    if (config.authType == AuthType::oauth2)
        m_services.pullWork.deleteClientSecret(config.id);
    m_services.stateCache.removeEntry(config.id);
    m_services.stateCache.scheduleSave();
    m_unmigratedSecrets.erase(config.id);
}

void CardManager::cancelUndoTimer()
{
    if (m_undoTimer)
        m_services.scheduler.cancel(m_undoTimer);
    m_undoTimer = 0;
}

void CardManager::prepareForQuit()
{
    purgeDeletedCard();
    m_services.stateCache.flush();
    m_services.widgetSnapshot.flush();
}

void CardManager::startCardUpdates(const CardConfig &config)
{
    QPointer<CardManager> self(this);
    if (isFile(config)) {
        m_services.pullWork.startWatching(config);
    } else if (isScript(config)) {
        // The timer follows the first run; a card changed or deleted meanwhile keeps the
        // timer its own update set up.
        runScript(config, [self, config] {
            if (self && self->isCurrent(config))
                self->m_services.pullWork.startScriptTimer(config);
        });
    } else if (isHttp(config)) {
        fetchHTTP(config, [self, config] {
            if (self && self->isCurrent(config))
                self->m_services.pullWork.startTimer(config);
        });
    }
}

void CardManager::moveCard(int from, int to)
{
    const int count = static_cast<int>(m_cardConfigs.size());
    if (from < 0 || from == to || from >= count || to < 0 || to > count)
        return;
    CardConfig moved = m_cardConfigs[static_cast<std::size_t>(from)];
    m_cardConfigs.erase(m_cardConfigs.begin() + from);
    const int at = to < from ? to : to - 1;
    m_cardConfigs.insert(m_cardConfigs.begin() + at, std::move(moved));

    std::vector<CardState> states;
    states.reserve(m_cardStates.size());
    for (const CardConfig &c : m_cardConfigs) {
        if (const auto si = stateIndex(c.id))
            states.push_back(m_cardStates[*si]);
    }
    m_cardStates = std::move(states);
    emit cardConfigsChanged();
    emit cardStatesChanged();
    saveConfigs();
    writeWidgetData();
}

// ---- Start-up and pull dispatch ----

void CardManager::runStartupTask(std::vector<CardConfig> loaded)
{
    if (persistCardState()) {
        m_services.stateCache.load();
        restoreCachedStates();
    }
    fetchInTurn(std::make_shared<const std::vector<CardConfig>>(std::move(loaded)), 0);
}

// The first fetches after a launch run one after another, each after the previous one
// has recorded its result.
void CardManager::fetchInTurn(std::shared_ptr<const std::vector<CardConfig>> configs, std::size_t next)
{
    while (next < configs->size() && !isHttp((*configs)[next]))
        ++next;
    if (next >= configs->size())
        return;
    QPointer<CardManager> self(this);
    fetchHTTP((*configs)[next], [self, configs, next] {
        if (self)
            self->fetchInTurn(configs, next + 1);
    });
}

void CardManager::restoreCachedStates()
{
    if (m_cardStates.empty())
        return;
    if (m_services.stateCache.restoreInto(m_cardStates, m_services.clock.now()) > 0) {
        for (CardState &state : m_cardStates)
            stamp(state);
        emit cardStatesChanged();
    }
}

void CardManager::startAllTimers()
{
    for (const CardConfig &c : m_cardConfigs) {
        if (isHttp(c))
            m_services.pullWork.startTimer(c);
    }
}

void CardManager::startAllScriptTimers()
{
    const std::vector<CardConfig> configs = m_cardConfigs;
    for (const CardConfig &c : configs) {
        if (!isScript(c))
            continue;
        m_services.pullWork.startScriptTimer(c);
        runScript(c);
    }
}

void CardManager::registerFileWatches()
{
    const std::vector<CardConfig> configs = m_cardConfigs;
    for (const CardConfig &c : configs) {
        if (isFile(c))
            m_services.pullWork.startWatching(c);
    }
}

void CardManager::fetchHTTP(const CardConfig &config, std::function<void()> done)
{
    m_services.pullWork.fetchHTTP(
        config, done ? std::move(done) : [] {});
}

void CardManager::runScript(const CardConfig &config, std::function<void()> done)
{
    m_services.pullWork.runScript(
        config, done ? std::move(done) : [] {});
}

// ---- State updates ----

void CardManager::updateState(const Uuid &id, const CardFetchResult &result)
{
    const auto index = stateIndex(id);
    if (!index)
        return;
    const auto now = m_services.clock.now();
    CardState state = m_cardStates[*index];
    if (result.isSuccessful()) {
        state.result = result;
        state.cachedResult = result;
        state.lastSuccessfulUpdate = now;
        state.isStale = false;
        state.currentError.reset();
    } else if (const CardFetchResult::Error *error = result.asError()) {
        if (state.cachedResult) {
            state.result = *state.cachedResult;
            state.isStale = true;
            state.currentError = CardState::CurrentError { error->message, error->errorType };
        } else {
            state.result = result;
            state.isStale = false;
            state.currentError.reset();
        }
    }
    state.lastUpdated = now;
    state.isLoading = false;
    stamp(state);
    m_cardStates[*index] = std::move(state);
    emit cardStatesChanged();

    if (result.isSuccessful() && persistCardState()) {
        m_services.stateCache.setEntry(id, CachedCardState { result, now });
        m_services.stateCache.scheduleSave();
    }
    writeWidgetData();
}

void CardManager::updateStateWithActions(const Uuid &id, const CardFetchResult &result,
                                         const std::optional<std::vector<CardAction>> &actions)
{
    updateState(id, result);
    if (actions)
        setActions(id, actions);
}

void CardManager::setActions(const Uuid &id, const std::optional<std::vector<CardAction>> &actions)
{
    const auto index = stateIndex(id);
    if (!index)
        return;
    m_cardStates[*index].actions = actions;
    stamp(m_cardStates[*index]);
    emit cardStatesChanged();
}

void CardManager::setLoading(const Uuid &id, bool loading)
{
    const auto index = stateIndex(id);
    if (!index || m_cardStates[*index].isLoading == loading)
        return;
    m_cardStates[*index].isLoading = loading;
    stamp(m_cardStates[*index]);
    emit cardStatesChanged();
}

void CardManager::clearCardData(const Uuid &id)
{
    const auto index = stateIndex(id);
    if (!index)
        return;
    CardState &state = m_cardStates[*index];
    state.result = CardFetchResult::awaitingPush();
    state.cachedResult.reset();
    state.lastUpdated = m_services.clock.now();
    state.isStale = false;
    state.currentError.reset();
    stamp(state);
    emit cardStatesChanged();
    m_services.stateCache.removeEntry(id);
    m_services.stateCache.scheduleSave();
}

void CardManager::writeWidgetData()
{
    m_services.widgetSnapshot.write(m_cardStates);
}

// ---- Persistence ----

Json CardManager::storedForm(const CardConfig &config) const
{
    Json stored = toJson(config);
    if (!m_unmigratedSecrets.count(config.id))
        return stored;
    // Secrets the keychain has not taken yet stay where the older store kept them.
    if (config.basicUsername)
        stored["basicUsername"] = *config.basicUsername;
    if (config.basicPassword)
        stored["basicPassword"] = *config.basicPassword;
    if (config.bearerToken)
        stored["bearerToken"] = *config.bearerToken;
    if (config.actionAuth && stored.contains("actionAuth")) {
        Json &action = stored["actionAuth"];
        if (config.actionAuth->basicUsername)
            action["basicUsername"] = *config.actionAuth->basicUsername;
        if (config.actionAuth->basicPassword)
            action["basicPassword"] = *config.actionAuth->basicPassword;
        if (config.actionAuth->bearerToken)
            action["bearerToken"] = *config.actionAuth->bearerToken;
    }
    return stored;
}

void CardManager::saveConfigs()
{
    if (!m_configsWritable)
        return;
    Json list = Json::array();
    try {
        for (const CardConfig &c : m_cardConfigs)
            list.push_back(storedForm(c));
    } catch (const std::exception &) {
        return; // nothing is written; the stored list keeps its content
    }
    m_services.defaults.setValue(kConfigsKey, list);
}

void CardManager::setAsideUnreadableConfigs(const Json &stored, const std::string &reason)
{
    QString dir = m_services.setAsideDir;
    if (dir.isEmpty())
        dir = QFileInfo(JsonFileUserDefaults::standardPath()).absolutePath();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(m_services.clock.now().time_since_epoch()).count();
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString path = QDir(dir).filePath(QStringLiteral("cardConfigs.unreadable-%1.json").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("cardConfigs.unreadable-%1-%2.json").arg(stamp).arg(n));
    const std::string text = json::dump(stored);
    QString error;
    if (AppPaths::ensureDir(dir) && AtomicFile::write(path, QByteArray::fromStdString(text), &error)) {
        printLine("CardManager: The stored card list is unreadable (" + reason + "); copied to " +
                  path.toStdString() + ", starting with no cards");
        return;
    }
    m_configsWritable = false;
    printLine("CardManager: The stored card list is unreadable (" + reason + ") and could not be copied to " +
              path.toStdString() + " (" + error.toStdString() + "); card changes are not saved this run");
}

void CardManager::loadConfigs()
{
    const std::optional<Json> stored = m_services.defaults.value(kConfigsKey);
    if (!stored)
        return;
    std::vector<CardConfig> configs;
    try {
        if (!stored->is_array())
            json::fail({}, "expected an array of cards, found " + json::typeName(*stored));
        configs = CardConfig::listFromJson(*stored);
    } catch (const std::exception &e) {
        setAsideUnreadableConfigs(*stored, e.what());
        return;
    }

    bool rewrite = false;
    Json rewritten = Json::array();
    for (std::size_t i = 0; i < configs.size(); ++i) {
        CardConfig &c = configs[i];
        const bool legacy = hasStoredSecrets(c);
        loadCredentials(c);
        if (!legacy) {
            rewritten.push_back(toJson(c));
            continue;
        }
        const bool keychainHadItem = m_credentials.loadBasicAuth(c.id).has_value() ||
            m_credentials.load(CredentialManager::account(CredentialManager::kBearerPrefix, c.id))
                .has_value();
        // The stored secrets leave the list only once the keychain holds them.
        const bool secured = keychainHadItem ? keychainHoldsSecrets(c) : saveCredentials(c);
        if (secured) {
            rewritten.push_back(toJson(c));
            rewrite = true;
        } else {
            rewritten.push_back((*stored)[i]);
            m_unmigratedSecrets.insert(c.id);
            printLine("CardManager: Kept the secrets of card " + c.id.toString() +
                      " in the stored card list: the keychain did not take them");
        }
    }
    if (rewrite && m_configsWritable)
        m_services.defaults.setValue(kConfigsKey, rewritten);

    m_cardConfigs = configs;
    emit cardConfigsChanged();
    std::vector<CardState> states;
    states.reserve(configs.size());
    for (const CardConfig &c : configs) {
        states.push_back(initialState(c));
        stamp(states.back());
    }
    m_cardStates = std::move(states);
    emit cardStatesChanged();

    QPointer<CardManager> self(this);
    m_startupTask = m_services.scheduler.schedule(std::chrono::milliseconds(0), [self, configs] {
        if (!self)
            return;
        self->m_startupTask = 0;
        self->runStartupTask(configs);
    });
}

// ---- Credentials ----

void CardManager::loadCredentials(CardConfig &config)
{
    using CM = CredentialManager;
    if (config.authType == AuthType::basic) {
        if (auto pair = m_credentials.loadBasicAuth(config.id)) {
            config.basicUsername = pair->first;
            config.basicPassword = pair->second;
        }
    } else if (config.authType == AuthType::bearer) {
        if (auto token = m_credentials.load(CM::account(CM::kBearerPrefix, config.id)))
            config.bearerToken = *token;
    }
    if (!config.actionAuth)
        return;
    ActionAuthConfig &action = *config.actionAuth;
    if (action.authType == AuthType::bearer) {
        if (auto token = m_credentials.load(CM::account(CM::kActionBearerPrefix, config.id)))
            action.bearerToken = *token;
    } else if (action.authType == AuthType::basic) {
        if (auto pair = m_credentials.loadActionBasicAuth(config.id)) {
            action.basicUsername = pair->first;
            action.basicPassword = pair->second;
        }
    }
}

bool CardManager::saveCredentials(const CardConfig &config)
{
    using CM = CredentialManager;
    bool ok = true;
    switch (config.authType) {
    case AuthType::bearer:
        if (config.bearerToken)
            ok = m_credentials.save(*config.bearerToken, CM::account(CM::kBearerPrefix, config.id)) && ok;
        break;
    case AuthType::basic:
        if (config.basicUsername && config.basicPassword)
            ok = m_credentials.save(*config.basicUsername + ":" + *config.basicPassword,
                                    CM::account(CM::kBasicPrefix, config.id)) &&
                ok;
        break;
    case AuthType::none:
    case AuthType::oauth2:
        m_credentials.deleteAllCredentials(config.id);
        break;
    }
    const ActionAuthConfig *action = config.actionAuth ? &*config.actionAuth : nullptr;
    if (action && action->authType == AuthType::bearer) {
        if (action->bearerToken)
            ok = m_credentials.save(*action->bearerToken, CM::account(CM::kActionBearerPrefix, config.id)) &&
                ok;
    } else if (action && action->authType == AuthType::basic) {
        if (action->basicUsername && action->basicPassword)
            ok = m_credentials.save(*action->basicUsername + ":" + *action->basicPassword,
                                    CM::account(CM::kActionBasicPrefix, config.id)) &&
                ok;
    } else {
        m_credentials.remove(CM::account(CM::kActionBasicPrefix, config.id));
        m_credentials.remove(CM::account(CM::kActionBearerPrefix, config.id));
    }
    return ok;
}

bool CardManager::keychainHoldsSecrets(const CardConfig &config)
{
    using CM = CredentialManager;
    if (config.authType == AuthType::basic && config.basicUsername && config.basicPassword &&
        !m_credentials.loadBasicAuth(config.id))
        return false;
    if (config.authType == AuthType::bearer && config.bearerToken && !config.bearerToken->empty() &&
        !m_credentials.load(CM::account(CM::kBearerPrefix, config.id)))
        return false;
    if (const ActionAuthConfig *action = config.actionAuth ? &*config.actionAuth : nullptr) {
        if (action->authType == AuthType::bearer && action->bearerToken && !action->bearerToken->empty() &&
            !m_credentials.load(CM::account(CM::kActionBearerPrefix, config.id)))
            return false;
        if (action->authType == AuthType::basic && action->basicUsername && action->basicPassword &&
            !m_credentials.loadActionBasicAuth(config.id))
            return false;
    }
    return true;
}

// ---- Export and import ----

std::optional<std::string> CardManager::exportCards(bool includeCredentials) const
{
    CardExport document;
    document.version = CardExport::kCurrentVersion;
    document.exportDate = m_services.clock.now();
    document.includesCredentials = includeCredentials;
    for (const CardConfig &c : m_cardConfigs)
        document.cards.emplace_back(c, includeCredentials);
    try {
        return json::dumpPretty(sortedKeys(toJson(document)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

CardManager::ImportResult CardManager::importCards(std::string_view data, CardImportMode mode)
{
    const CardExport document = CardExport::fromJson(json::parse(data));
    if (mode == CardImportMode::replace) {
        const std::vector<CardConfig> existing = m_cardConfigs;
        for (const CardConfig &c : existing)
            deleteCard(c);
    }
    ImportResult result;
    result.includesCredentials = document.includesCredentials;
    for (const ExportableCardConfig &card : document.cards) {
        if (mode == CardImportMode::merge) {
            const bool taken = std::any_of(m_cardConfigs.begin(), m_cardConfigs.end(),
                                           [&](const CardConfig &c) { return c.name == card.name; });
            if (taken) {
                ++result.skipped;
                continue;
            }
        }
        addCard(card.toCardConfig());
        ++result.added;
    }
    return result;
}

} // namespace quillpane
