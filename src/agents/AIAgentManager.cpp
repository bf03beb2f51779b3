/*
 * Keeps the set of enabled coding agents and everything that hangs on them. Installations load
 * from user defaults, and each enabled one gets a history watcher, whose activity figures arrive
 * through handleMetricsUpdate, and a usage scan, whose token and cost figures arrive through
 * applyUsage. It also gets one push card in the card store. Both figure paths write into
 * m_agentMetrics, each keeping the other's fields. enableAgent and disableAgent keep
 * installations, offered agents, watchers, scans and cards in step, and a self-rescheduling timer
 * calls refreshAll.
 */
#include "agents/AIAgentManager.h"

#include "agents/AIAgentTracker.h"
#include "agents/AgentUsageService.h"
#include "agents/ClaudeProjectsParser.h"
#include "agents/CodexSessionParser.h"
#include "engine/CardManager.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/Uuid.h"
#include "platform/RunLater.h"
#include "platform/UserDefaults.h"
#include "sources/FileBookmark.h"

#include <QDir>

#include <algorithm>
#include <thread>

namespace quillpane {

namespace {

// A card belongs to the tracker when its push identifier carries the "ai-" prefix and the source's
// tracker id equals trackerId; cards of any other source never match.
bool isCardOf(const CardConfig &config, const std::string &trackerId)
{
    const std::string *identifier = config.source.pushIdentifier();
    return identifier && identifier->starts_with("ai-") && config.source.aiAgentTrackerId() == trackerId;
}

// A fresh card for the tracker: new random id, the tracker's name, no URL, push source "ai-" + id
// (for example "ai-codex"), no auth, a 60 s refresh interval and cloud sync on.
CardConfig agentCard(const AIAgentTracker &tracker)
{
    CardConfig card;
    card.id = Uuid::random();
    card.name = tracker.name();
    card.url.clear();
    card.refreshInterval = 60.0;
    card.source = CardSource::push("ai-" + tracker.id());
    card.authType = AuthType::none;
    card.cloudSyncEnabled = true;
    return card;
}

} // namespace

AIAgentManager::AIAgentManager(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_usage(std::make_unique<AgentUsageService>())
{
    // An empty home falls back to the user's, so a leading "~" always expands to some path.
    if (m_services.home.empty())
        m_services.home = QDir::homePath().toStdString();
    // Each finished usage scan reports by tracker id; applyUsage drops reports for agents no
    // longer enabled.
    connect(m_usage.get(), &AgentUsageService::usageReady, this,
            [this](const QString &trackerId, const AgentUsageSummary &summary) {
                applyUsage(trackerId.toStdString(), summary);
            });
    // Loading must come first: detection leaves out enabled agents, and startWatchers walks the
    // loaded list.
    loadInstallations();
    detectAgents();
    startWatchers();
    scheduleRefresh();
    // The card store may still be finishing its own start: the cards come one turn later.
    runLater(this, [this] { ensureAgentCards(); });
}

AIAgentManager::~AIAgentManager()
{
    // Cancelling keeps the scheduler from calling back into this object after it is gone.
    if (m_refreshTimer)
        m_services.scheduler.cancel(m_refreshTimer);
    // Watchers, live and retired, are released here in the body, before any member is destroyed.
    m_watchers.clear();
    m_retired.clear();
}

const AgentMetrics *AIAgentManager::metrics(const std::string &trackerId) const
{
    const auto it = m_agentMetrics.find(trackerId);
    return it == m_agentMetrics.end() ? nullptr : &it->second;
}

const AgentHistoryWatcher *AIAgentManager::watcher(const std::string &trackerId) const
{
    const auto it = m_watchers.find(trackerId);
    return it == m_watchers.end() ? nullptr : it->second.get();
}

const AgentInstallation *AIAgentManager::installation(const std::string &trackerId) const
{
    // Linear search; the returned pointer is valid only until m_enabledAgents next changes.
    const auto it = std::find_if(m_enabledAgents.begin(), m_enabledAgents.end(),
                                 [&](const AgentInstallation &i) { return i.trackerId == trackerId; });
    return it == m_enabledAgents.end() ? nullptr : &*it;
}

void AIAgentManager::loadInstallations()
{
    const std::optional<Json> stored = m_services.defaults.value(kInstallationsKey);
    // A missing or non-array value leaves the list as it is, which is empty at construction.
    if (!stored || !stored->is_array())
        return;
    // One non-object entry rejects the whole stored value, while entries that fromJson cannot read
    // are skipped one by one below.
    if (!std::all_of(stored->begin(), stored->end(), [](const Json &entry) { return entry.is_object(); }))
        return;
    std::vector<AgentInstallation> loaded;
    for (const Json &entry : *stored) {
        if (std::optional<AgentInstallation> installation = AgentInstallation::fromJson(entry))
            loaded.push_back(std::move(*installation));
    }
    m_enabledAgents = std::move(loaded);
    // Emitted even when no entry survived.
    emit enabledAgentsChanged();
}

void AIAgentManager::saveInstallations()
{
    Json array = Json::array();
    for (const AgentInstallation &installation : m_enabledAgents)
        array.push_back(toJson(installation));
    // The whole list is rewritten on every save.
    m_services.defaults.setValue(kInstallationsKey, array);
}

void AIAgentManager::detectAgents()
{
    std::vector<std::string> detected;
    for (const AIAgentTracker *tracker : allAgentTrackers()) {
        // Order follows allAgentTrackers; since every tracker counts as installed, this offers
        // each tracker not yet enabled.
        if (tracker->isInstalled() && !installation(tracker->id()))
            detected.push_back(tracker->id());
    }
    // Emits only when the offered list really changed.
    if (detected == m_detectedAgents)
        return;
    m_detectedAgents = std::move(detected);
    emit detectedAgentsChanged();
}

void AIAgentManager::enableAgent(const std::string &trackerId, std::optional<std::vector<std::uint8_t>> bookmarkData)
{
    const AIAgentTracker *tracker = findAgentTracker(trackerId);
    // A second installation of one agent would only replace its watcher.
    if (!tracker || installation(trackerId))
        return;
    // The new installation is enabled, with the tracker's folder and its history file resolved
    // against home, e.g. "/home/u/.codex/history.jsonl".
    AgentInstallation added { trackerId, tracker->expectedDirectory(), tracker->historyFilePath(m_services.home),
                              std::move(bookmarkData), true };
    // The vector gets a copy, so startWatcher's argument below does not point into the vector.
    m_enabledAgents.push_back(added);
    std::erase(m_detectedAgents, trackerId);
    emit enabledAgentsChanged();
    emit detectedAgentsChanged();
    // Saved before the watcher starts, so the enabling persists even when starting fails.
    saveInstallations();
    startWatcher(added, *tracker);
    ensureAgentCard(*tracker);
}

void AIAgentManager::disableAgent(const std::string &trackerId)
{
    // Retired first, so any metrics the watcher still delivers are ignored by handleMetricsUpdate.
    retireWatcher(trackerId);
    // Whatever a scan of this enabling still brings is dropped.
    m_usage->removeAgent(QString::fromStdString(trackerId));
    // Forgetting the folder makes a later enabling build a fresh scanner instead of reusing this
    // one's cache.
    m_usageFolders.erase(trackerId);
    const auto removed = std::erase_if(m_enabledAgents, [&](const AgentInstallation &i) { return i.trackerId == trackerId; });
    const bool hadMetrics = m_agentMetrics.erase(trackerId) > 0;
    // Signals fire only for what actually changed; the list is saved regardless.
    if (removed)
        emit enabledAgentsChanged();
    if (hadMetrics)
        emit agentMetricsChanged();
    saveInstallations();
    // Detection runs after the erase, so the agent is offered again.
    detectAgents();
    removeAgentCard(trackerId);
}

void AIAgentManager::startWatchers()
{
    // Iterates a copy, so the loop does not depend on m_enabledAgents staying put; installations
    // marked not enabled and unknown tracker ids are skipped.
    for (const AgentInstallation &installation : std::vector<AgentInstallation>(m_enabledAgents)) {
        if (!installation.isEnabled)
            continue;
        if (const AIAgentTracker *tracker = findAgentTracker(installation.trackerId))
            startWatcher(installation, *tracker);
    }
}

void AIAgentManager::retireWatcher(const std::string &trackerId)
{
    const auto it = m_watchers.find(trackerId);
    if (it == m_watchers.end())
        return;
    it->second->stop();
    // Stopping may happen inside the watcher's own delivery: it goes on the next turn.
    m_retired.push_back(std::move(it->second));
    m_watchers.erase(it);
    // Every retirement queues its own clear; later clears find an empty list.
    runLater(this, [this] { m_retired.clear(); });
}

void AIAgentManager::startWatcher(const AgentInstallation &installation, const AIAgentTracker &tracker)
{
    // Any watcher already running for this agent is retired, so at most one is live per tracker
    // id.
    retireWatcher(installation.trackerId);
    AgentHistoryWatcher::Environment environment { m_services.clock, m_services.zoneId, m_services.requestCheckpoint };
    // The parse callback holds the tracker by reference; the trackers from allAgentTrackers are
    // function statics that outlive any watcher.
    auto watcher = std::make_unique<AgentHistoryWatcher>(
        installation.trackerId, installation.historyFile, installation.bookmarkData,
        [&tracker](std::string_view line) { return tracker.parseLine(line); }, std::move(environment));
    // Captures the id by value, since the installation reference need not outlive this call.
    watcher->onMetricsUpdated = [this, trackerId = installation.trackerId](const AgentMetrics &metrics) {
        handleMetricsUpdate(metrics, trackerId);
    };
    try {
        watcher->start();
    } catch (const std::exception &error) {
        printLine("AIAgentManager: Failed to start watcher for " + installation.trackerId + ": " + error.what());
        // On failure nothing is stored, so the agent gets neither watcher nor usage refresh until
        // it is started again.
        return;
    }
    m_watchers[installation.trackerId] = std::move(watcher);
    // A started watcher also triggers a first usage scan.
    refreshUsageStats(installation.trackerId);
}

void AIAgentManager::handleMetricsUpdate(AgentMetrics metrics, const std::string &trackerId)
{
    // Updates from a watcher no longer in m_watchers, such as one retired mid-delivery, are
    // dropped.
    if (!m_watchers.contains(trackerId))
        return;
    // The watcher knows nothing of usage: the figures of the last scan stay.
    if (const AgentMetrics *previous = this->metrics(trackerId)) {
        metrics.todayUsage = previous->todayUsage;
        metrics.totalUsage = previous->totalUsage;
        metrics.last7DaysUsage = previous->last7DaysUsage;
    }
    m_agentMetrics[trackerId] = std::move(metrics);
    emit agentMetricsChanged();
    // Every activity update also asks for a new usage scan.
    refreshUsageStats(trackerId);
}

namespace {

// The first scan of an agent's logs may read them on this many threads (no more than the
// machine has); refreshes read what was appended on the scan's own thread.
const int kFirstScanThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

} // namespace

void AIAgentManager::refreshUsageStats(const std::string &trackerId)
{
    const AgentInstallation *installation = this->installation(trackerId);
    // Usage is read only from a folder the user granted.
    if (!installation || !installation->bookmarkData)
        return;
    std::string folder;
    try {
        // Resolving can throw; the refresh is then only logged and skipped.
        folder = FileBookmark::resolve(*installation->bookmarkData).path;
    } catch (const std::exception &error) {
        printLine("AIAgentManager: Failed to refresh usage stats for " + trackerId + ": " + error.what());
        return;
    }
    // Example: bookmark path "~/.claude" with home "/home/u" becomes "/home/u/.claude/", and the
    // Claude scan reads "/home/u/.claude/projects".
    if (folder.starts_with('~'))
        folder = m_services.home + folder.substr(1);
    if (!folder.ends_with('/'))
        folder += '/';
    const QString id = QString::fromStdString(trackerId);
    const auto known = m_usageFolders.find(trackerId);
    // The scanner is rebuilt only for a new or moved folder; otherwise the existing one is
    // refreshed.
    if (known == m_usageFolders.end() || known->second != folder) {
        // One scanner per enabling, so each refresh reads only what was appended since.
        AgentUsageService::Scan scan;
        if (trackerId == "claude-code") {
            auto parser = std::make_shared<ClaudeProjectsParser>(folder + "projects", m_services.clock, m_services.zoneId);
            parser->setFirstScanThreads(kFirstScanThreads);
            // The lambda shares ownership of the parser, so the parser lives as long as the
            // service keeps the scan.
            scan = [parser](const std::atomic<bool> *cancel) { return parser->computeUsage(cancel); };
        } else if (trackerId == "codex") {
            auto parser = std::make_shared<CodexSessionParser>(folder + "sessions", m_services.clock, m_services.zoneId);
            parser->setFirstScanThreads(kFirstScanThreads);
            scan = [parser](const std::atomic<bool> *cancel) { return parser->computeUsage(cancel); };
        } else {
            // Other trackers have no usage parser: nothing is scanned and no folder is recorded.
            return;
        }
        m_usage->setScan(id, std::move(scan));
        m_usageFolders[trackerId] = folder;
    }
    m_usage->refresh(id);
}

void AIAgentManager::applyUsage(const std::string &trackerId, const AgentUsageSummary &summary)
{
    // Summaries arriving after disableAgent are dropped.
    if (!installation(trackerId))
        return;
    // Creates an empty entry when the watcher has not reported yet; only the usage fields are set
    // here.
    AgentMetrics &metrics = m_agentMetrics[trackerId];
    metrics.todayUsage = summary.today;
    metrics.totalUsage = summary.total;
    metrics.last7DaysUsage = summary.last7Days;
    emit agentMetricsChanged();
}

void AIAgentManager::refreshAll()
{
    // Each watcher re-reads its current history file in full.
    for (const auto &[id, watcher] : m_watchers)
        watcher->reloadHistory(watcher->currentHistoryPath());
    // Iterates a copy of the list, as startWatchers does.
    for (const AgentInstallation &installation : std::vector<AgentInstallation>(m_enabledAgents))
        refreshUsageStats(installation.trackerId);
}

void AIAgentManager::scheduleRefresh()
{
    // A one-shot task that schedules its successor before refreshing, so m_refreshTimer always
    // holds the pending task for the destructor to cancel.
    m_refreshTimer = m_services.scheduler.schedule(kRefreshInterval, [this] {
        m_refreshTimer = 0;
        scheduleRefresh();
        refreshAll();
    });
}

void AIAgentManager::ensureAgentCards()
{
    // Covers every stored installation, including ones not marked enabled.
    for (const AgentInstallation &installation : std::vector<AgentInstallation>(m_enabledAgents)) {
        if (const AIAgentTracker *tracker = findAgentTracker(installation.trackerId))
            ensureAgentCard(*tracker);
    }
}

void AIAgentManager::ensureAgentCard(const AIAgentTracker &tracker)
{
    const auto &cards = m_services.cards.cardConfigs();
    // At most one card per agent; an existing card is left unchanged.
    if (std::any_of(cards.begin(), cards.end(), [&](const CardConfig &c) { return isCardOf(c, tracker.id()); }))
        return;
    m_services.cards.addCard(agentCard(tracker));
}

void AIAgentManager::removeAgentCard(const std::string &trackerId)
{
    const auto &cards = m_services.cards.cardConfigs();
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const CardConfig &c) { return isCardOf(c, trackerId); });
    // Only the first matching card is removed; a copy is passed rather than a reference into
    // cardConfigs().
    if (it != cards.end())
        m_services.cards.deleteCard(CardConfig(*it));
}

} // namespace quillpane
