#pragma once

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "agents/AgentHistoryWatcher.h"
#include "agents/AgentInstallation.h"
#include "agents/AgentMetrics.h"
#include "agents/AgentUsageStats.h"
#include "engine/AgentRefresher.h"
#include "model/SystemClock.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>

namespace quillpane {

class AIAgentTracker;
class AgentUsageService;
class CardManager;
class UserDefaults;

// The one owner of the AI coding agents: which the user enabled (stored under
// "aiAgentInstallations"), which are offered for enabling, one history watcher and one push
// card ("ai-" + tracker id) per enabled agent, and each agent's figures, merged from its
// watcher (activity) and its usage scan (tokens and cost). Refreshes everything every 60 s.
// Lives on the main thread; no log is read there: watchers and usage scans run on workers.
class AIAgentManager : public QObject, public AgentRefresher
{
    Q_OBJECT

public:
    static constexpr const char *kInstallationsKey = "aiAgentInstallations";
    static constexpr std::chrono::milliseconds kRefreshInterval { 60000 };

    struct Services
    {
        UserDefaults &defaults; // the standard domain
        CardManager &cards;
        Scheduler &scheduler;
        // The clock and time zone (IANA id; empty for the system's) of the local days.
        const Clock &clock = systemClock();
        std::string zoneId {};
        // The home folder that "~" stands for; empty for the user's.
        std::string home {};
        // A checkpoint of a new session's project; empty: none taken.
        AgentHistoryWatcher::CheckpointRequest requestCheckpoint;
    };

    // Loads the installations, detects, starts the watchers and the refresh timer, and queues
    // the agent cards for the next turn of the event loop. Services are borrowed.
    explicit AIAgentManager(const Services &services, QObject *parent = nullptr);
    ~AIAgentManager() override;

    const std::vector<AgentInstallation> &enabledAgents() const { return m_enabledAgents; }
    const std::vector<std::string> &detectedAgents() const { return m_detectedAgents; }
    const std::map<std::string, AgentMetrics> &agentMetrics() const { return m_agentMetrics; }
    // Nullptr when the agent has none.
    const AgentMetrics *metrics(const std::string &trackerId) const;
    const AgentHistoryWatcher *watcher(const std::string &trackerId) const;

    // Nothing for an unknown tracker id or one already enabled. `bookmarkData` is a
    // FileBookmark of the agent's data folder.
    void enableAgent(const std::string &trackerId, std::optional<std::vector<std::uint8_t>> bookmarkData);
    void disableAgent(const std::string &trackerId);
    // Starts a full re-read of every watched history and a usage scan of every enabled agent;
    // the figures follow on the main thread.
    void refreshAll() override;
    // Starts a usage scan of the agent when it has a bookmark; scans asked for while one
    // runs merge into one more.
    void refreshUsageStats(const std::string &trackerId);

signals:
    void enabledAgentsChanged();
    void detectedAgentsChanged();
    void agentMetricsChanged();

private:
    void loadInstallations();
    void saveInstallations();
    void detectAgents();
    void startWatchers();
    void startWatcher(const AgentInstallation &installation, const AIAgentTracker &tracker);
    void retireWatcher(const std::string &trackerId);
    void handleMetricsUpdate(AgentMetrics metrics, const std::string &trackerId);
    void applyUsage(const std::string &trackerId, const AgentUsageSummary &summary);
    void ensureAgentCards();
    void ensureAgentCard(const AIAgentTracker &tracker);
    void removeAgentCard(const std::string &trackerId);
    void scheduleRefresh();
    const AgentInstallation *installation(const std::string &trackerId) const;

    Services m_services;
    std::vector<AgentInstallation> m_enabledAgents;
    std::map<std::string, AgentMetrics> m_agentMetrics;
    std::vector<std::string> m_detectedAgents;
    std::map<std::string, std::unique_ptr<AgentHistoryWatcher>> m_watchers;
    // Stopped watchers, released on the next turn of the event loop.
    std::vector<std::unique_ptr<AgentHistoryWatcher>> m_retired;
    // The folder each agent's usage scan reads, so a scan keeps its cache between refreshes.
    std::map<std::string, std::string> m_usageFolders;
    std::unique_ptr<AgentUsageService> m_usage;
    Scheduler::TaskId m_refreshTimer = 0;
};

} // namespace quillpane
