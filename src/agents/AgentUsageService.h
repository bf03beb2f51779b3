#pragma once

#include "agents/AgentUsageStats.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillpane {

// Runs each agent's usage scan on a worker thread and hands the summary to the main thread.
// An agent's scanner keeps its per-file cache between refreshes; at most one scan per agent
// runs at a time, and refreshes asked for meanwhile merge into one follow-up scan. Scans
// still running when the service goes away are cancelled between chunks and awaited.
class AgentUsageService : public QObject
{
    Q_OBJECT

public:
    // One agent's scan: none when cancelled through the flag.
    using Scan = std::function<std::optional<AgentUsageSummary>(const std::atomic<bool> *cancel)>;

    explicit AgentUsageService(QObject *parent = nullptr);
    ~AgentUsageService() override;

    // Sets (or replaces) the scan of one agent; a running scan of the old one is cancelled
    // and its result dropped.
    void setScan(const QString &trackerId, Scan scan);
    void removeAgent(const QString &trackerId);
    void refresh(const QString &trackerId);
    bool isScanning(const QString &trackerId) const;

signals:
    // On the main thread, after every finished scan.
    void usageReady(const QString &trackerId, const quillpane::AgentUsageSummary &summary);

private:
    struct Agent
    {
        std::shared_ptr<Scan> scan;
        std::shared_ptr<std::atomic<bool>> cancel;
        // The scan running for the agent (0: none); a result of any other is dropped.
        std::uint64_t run = 0;
        bool followUp = false;
    };

    void start(const QString &trackerId, Agent &agent);
    void finished(const QString &trackerId, std::uint64_t run, std::optional<AgentUsageSummary> summary);
    void stop(Agent &agent);

    QThreadPool m_pool;
    std::map<QString, Agent> m_agents;
    std::uint64_t m_lastRun = 0;
};

} // namespace quillpane
