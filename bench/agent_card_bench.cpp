// An AI agent card under a stream of metric updates: a shown AIAgentCardView (cost chart,
// session line, checkpoint section of a git project holding seven checkpoints) on an offscreen
// display, handed new figures again and again as the agent manager publishes them, each update
// followed by the event-loop turn that lays out and paints the card. Reports the main-thread
// time per update (mean, p50, p99, max).
// Usage: bench_agent_card [updates]
#include "BenchHome.h"
#include "BenchStats.h"
#include "agents/AgentMetrics.h"
#include "agents/CheckpointManager.h"
#include "model/SystemClock.h"
#include "ui/agents/AIAgentCardView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace quillpane;
using bench::SteadyClock;
using bench::microsecondsSince;

namespace {

void git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    process.waitForFinished(10000);
}

// Waits for the manager's answer, serving events meanwhile.
template<typename Start> void await(Start start)
{
    bool done = false;
    start([&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessSet();
    const bench::ScratchHome home;
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
    qputenv("GIT_AUTHOR_NAME", "Bench");
    qputenv("GIT_AUTHOR_EMAIL", "bench@example.com");
    qputenv("GIT_COMMITTER_NAME", "Bench");
    qputenv("GIT_COMMITTER_EMAIL", "bench@example.com");
    QApplication app(argc, argv);
    const int updates = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    const QString project = home.path() + "/app";
    QDir().mkpath(project);
    git(project, { "init", "-q" });
    QFile file(project + "/main.c");
    file.open(QIODevice::WriteOnly);
    file.write("int main(void) { return 0; }\n");
    file.close();

    SystemClock clock;
    CheckpointManager checkpoints(clock);
    // Checkpoints are named to the second: one a second.
    for (int i = 0; i < 7; ++i) {
        if (i > 0)
            QThread::sleep(1);
        await([&](auto done) {
            checkpoints.createCheckpoint("app", project.toStdString(), nullptr, [done](auto) { done(); });
        });
    }

    AIAgentCardView view("claude-code", &checkpoints);
    view.resize(400, 420);
    view.show();
    await([&](auto done) { checkpoints.listCheckpoints("app", project.toStdString(), nullptr, done); });
    QCoreApplication::processEvents();

    const auto start = std::chrono::system_clock::now();
    AgentMetrics m;
    m.currentProject = project.toStdString();
    m.currentSessionStartTime = AgentTime(std::chrono::duration<double>(start.time_since_epoch())) -
                                std::chrono::duration<double>(3600);
    for (std::size_t i = 0; i < 7; ++i)
        m.last7DaysUsage[i].totalCost = 3.0 * static_cast<double>(i + 1);

    std::vector<double> times;
    std::vector<double> applyTimes;
    times.reserve(static_cast<std::size_t>(updates));
    applyTimes.reserve(static_cast<std::size_t>(updates));
    for (int i = 0; i < updates; ++i) {
        // Every update changes the figures a card shows: messages, tokens, cost, last activity.
        m.todayMessageCount = i;
        m.currentSessionMessageCount = i;
        m.todayUsage.inputTokens += 1200;
        m.todayUsage.outputTokens += 300;
        m.todayUsage.cacheReadTokens += 5000;
        m.todayUsage.totalCost += 0.0125;
        m.last7DaysUsage[6].totalCost = m.todayUsage.totalCost;
        m.totalUsage.totalCost = 100 + m.todayUsage.totalCost;
        const auto now = std::chrono::system_clock::now();
        m.lastActivityTime = AgentTime(std::chrono::duration<double>(now.time_since_epoch()));
        const auto t0 = SteadyClock::now();
        view.setMetrics(&m, *m.lastActivityTime);
        const double applied = microsecondsSince(t0);
        QCoreApplication::processEvents();
        times.push_back(microsecondsSince(t0));
        applyTimes.push_back(applied);
    }

    std::printf("agent card: %d metric updates to a shown card (cost chart, session line, 7 checkpoints), "
                "offscreen\n",
                updates);
    std::printf("main-thread time per update (model + event-loop turn with layout and paint):\n");
    bench::print("total", bench::statsOf(times));
    bench::print("model and labels", bench::statsOf(applyTimes));
    return 0;
}
