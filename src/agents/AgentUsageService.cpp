/*
 * Keeps one entry per tracker id and runs its scans on the service's own thread pool. refresh
 * either starts a scan or, while one runs, marks a follow-up. start gives each scan a fresh cancel
 * flag and a new run number; the worker posts its result through runLater to finished, which drops
 * it unless that run number is still current. setScan, removeAgent and the destructor all go
 * through stop.
 */
#include "agents/AgentUsageService.h"

#include "model/ConsoleLog.h"
#include "platform/HandOff.h"
#include "platform/RunLater.h"

namespace quillpane {

AgentUsageService::AgentUsageService(QObject *parent)
    : QObject(parent)
{
}

AgentUsageService::~AgentUsageService()
{
    // Every running scan is told to cancel first, so waitForDone waits only until each reaches its
    // next chunk.
    for (auto &[id, agent] : m_agents)
        stop(agent);
    m_pool.waitForDone();
}

void AgentUsageService::stop(Agent &agent)
{
    // The scan ends at its next chunk; its result is no longer wanted.
    if (agent.cancel)
        agent.cancel->store(true);
    // Clearing run makes finished drop whatever the cancelled task still posts.
    agent.run = 0;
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
    return it != m_agents.end() && it->second.run != 0;
}

void AgentUsageService::refresh(const QString &trackerId)
{
    const auto it = m_agents.find(trackerId);
    if (it == m_agents.end() || !it->second.scan)
        return;
    // Several refreshes during one scan still give a single extra scan.
    if (it->second.run != 0) {
        it->second.followUp = true;
        return;
    }
    start(trackerId, it->second);
}

void AgentUsageService::start(const QString &trackerId, Agent &agent)
{
    agent.cancel = std::make_shared<std::atomic<bool>>(false);
    agent.followUp = false;
    // Run numbers start at 1 and only grow, so 0 stays free to mean no scan, and an old task's
    // number never matches a later one.
    agent.run = ++m_lastRun;
    // The task holds its own references, so removing the agent meanwhile is safe; the service
    // itself outlives every task (its destructor waits for them).
    m_pool.start(handoff::handed([this, trackerId, run = agent.run, scan = agent.scan, cancel = agent.cancel] {
        std::optional<AgentUsageSummary> summary;
        try {
            summary = (*scan)(cancel.get());
        } catch (const std::exception &error) {
            // Nothing a scan throws may reach the main thread as an exception.
            printLine("AIAgentManager: Usage scan of " + trackerId.toStdString() + " failed: " + error.what());
        }
        runLater(this, [this, trackerId, run, summary = std::move(summary)]() mutable {
            finished(trackerId, run, std::move(summary));
        });
    }));
}

void AgentUsageService::finished(const QString &trackerId, std::uint64_t run, std::optional<AgentUsageSummary> summary)
{
    const auto it = m_agents.find(trackerId);
    if (it == m_agents.end() || it->second.run != run)
        return;
    Agent &agent = it->second;
    agent.run = 0;
    // The follow-up starts before the signal, so a handler that calls refresh only sets followUp
    // on the new run.
    const bool again = agent.followUp;
    if (again)
        start(trackerId, agent);
    if (summary)
        emit usageReady(trackerId, *summary);
}

} // namespace quillpane
