#include "agents/AgentUsageService.h"

#include "model/ConsoleLog.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quillpane {

using Watcher = QFutureWatcher<std::optional<AgentUsageSummary>>;

AgentUsageService::AgentUsageService(QObject *parent)
    : QObject(parent)
{
}

AgentUsageService::~AgentUsageService()
{
    for (auto &[id, agent] : m_agents)
        stop(agent);
    m_pool.waitForDone();
}

void AgentUsageService::stop(Agent &agent)
{
    if (agent.cancel)
        agent.cancel->store(true);
    if (agent.watcher) {
        // The scan ends at its next chunk; its result is no longer wanted.
        agent.watcher->disconnect(this);
        connect(agent.watcher, &Watcher::finished, agent.watcher, &QObject::deleteLater);
        if (agent.watcher->isFinished())
            agent.watcher->deleteLater();
        agent.watcher = nullptr;
    }
    agent.followUp = false;
}

void AgentUsageService::setScan(const QString &trackerId, Scan scan)
{
    Agent &agent = m_agents[trackerId];
    stop(agent);
    agent.scan = std::make_shared<Scan>(std::move(scan));
}

void AgentUsageService::removeAgent(const QString &trackerId)
{
    const auto it = m_agents.find(trackerId);
    if (it == m_agents.end())
        return;
    stop(it->second);
    m_agents.erase(it);
}

bool AgentUsageService::isScanning(const QString &trackerId) const
{
    const auto it = m_agents.find(trackerId);
    return it != m_agents.end() && it->second.watcher;
}

void AgentUsageService::refresh(const QString &trackerId)
{
    const auto it = m_agents.find(trackerId);
    if (it == m_agents.end() || !it->second.scan)
        return;
    if (it->second.watcher) {
        it->second.followUp = true;
        return;
    }
    start(trackerId, it->second);
}

void AgentUsageService::start(const QString &trackerId, Agent &agent)
{
    agent.cancel = std::make_shared<std::atomic<bool>>(false);
    agent.followUp = false;
    auto *watcher = new Watcher(this);
    agent.watcher = watcher;
    connect(watcher, &Watcher::finished, this, [this, trackerId, watcher] { finished(trackerId, watcher); });
    // The task holds its own references, so removing the agent meanwhile is safe.
    watcher->setFuture(QtConcurrent::run(&m_pool, [scan = agent.scan, cancel = agent.cancel,
                                                   id = trackerId.toStdString()]() -> std::optional<AgentUsageSummary> {
        try {
            return (*scan)(cancel.get());
        } catch (const std::exception &error) {
            // Nothing a scan throws may reach the main thread as an exception.
            printLine("AIAgentManager: Usage scan of " + id + " failed: " + error.what());
            return std::nullopt;
        }
    }));
}

void AgentUsageService::finished(const QString &trackerId, Watcher *watcher)
{
    watcher->deleteLater();
    const auto it = m_agents.find(trackerId);
    if (it == m_agents.end() || it->second.watcher != watcher)
        return;
    Agent &agent = it->second;
    agent.watcher = nullptr;
    const std::optional<AgentUsageSummary> summary = watcher->result();
    const bool again = agent.followUp;
    if (again)
        start(trackerId, agent);
    if (summary)
        emit usageReady(trackerId, *summary);
}

} // namespace quillpane
