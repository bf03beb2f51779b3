// An enabled agent's history file while lines are appended to it: a Claude Code home with a
// history of a few thousand lines and some project logs, the agent enabled with folder access
// (so each update also asks for a usage scan), then one line appended at a time, each waited
// for until its figures reach the agent manager. Reports the main thread's busy time per
// update (inotify event, delivery, merge, usage hand-off and their signals; mean, p50, p99,
// max) and the latency from the write to the figures.
// Usage: bench_agent_history [history lines] [appends]
#include "BenchHome.h"
#include "BenchStats.h"
#include "BenchStorage.h"
#include "../tests/fakes/FakeSecretStore.h"
#include "agents/AIAgentManager.h"
#include "engine/CardManager.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/WidgetSnapshotWriter.h"
#include "platform/QtTimerScheduler.h"
#include "model/SystemClock.h"
#include "platform/WidgetReloader.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "sources/FileBookmark.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

using namespace quillpane;
using SteadyClock = std::chrono::steady_clock;

namespace {

std::string historyLine(int i, std::int64_t nowMs)
{
    // Sessions of 20 prompts, a prompt a minute, ending now.
    return R"({"display":"prompt )" + std::to_string(i) + R"(","pastedContents":{},"timestamp":)" +
        std::to_string(nowMs - (100000 - i) * 60000LL) + R"(,"project":"/home/u/work/app)" +
        std::to_string(i / 200) + R"(","sessionId":"session-)" + std::to_string(i / 20) + "\"}\n";
}

} // namespace

int main(int argc, char **argv)
{
    const bench::ScratchHome home;
    QCoreApplication app(argc, argv);
    const int historyLines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int appends = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;

    const std::string claude = home.path().toStdString() + "/.claude";
    std::filesystem::create_directories(claude + "/projects/-home-u-work-app");
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    {
        std::ofstream history(claude + "/history.jsonl", std::ios::binary);
        for (int i = 0; i < historyLines; ++i)
            history << historyLine(i - historyLines + 100000 - appends, nowMs);
        std::ofstream log(claude + "/projects/-home-u-work-app/s.jsonl", std::ios::binary);
        for (int i = 0; i < 2000; ++i)
            log << R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","requestId":"r)" << i
                << R"(","message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":1000,"output_tokens":50}}})"
                << "\n";
    }

    bench::BenchStorage storage;
    auto &[defaults, appGroup, secrets, scheduler, clock, cache, pullWork, reloader, writer] = storage;
    CardManager cards(CardManager::Services {
        defaults, secrets, cache, writer, pullWork, scheduler, clock, [] { return true; }, {} });
    AIAgentManager agents(AIAgentManager::Services {
        defaults, cards, scheduler, clock, {}, {}, {} });

    std::int64_t seen = -1;
    QObject::connect(&agents, &AIAgentManager::agentMetricsChanged, [&] {
        if (const AgentHistoryWatcher *w = agents.watcher("claude-code"))
            seen = static_cast<std::int64_t>(w->messageCount());
    });
    auto *dispatcher = QAbstractEventDispatcher::instance();
    // Serves the loop until `done`, adding up the time of turns that handled something.
    const auto serve = [&](auto done) {
        double busy = 0;
        while (!done()) {
            const auto start = SteadyClock::now();
            const bool worked = dispatcher->processEvents(QEventLoop::AllEvents);
            if (worked)
                busy += std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
            else
                dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        }
        return busy;
    };

    agents.enableAgent("claude-code", FileBookmark::create(claude));
    const auto startAt = SteadyClock::now();
    serve([&] {
        const AgentMetrics *m = agents.metrics("claude-code");
        return m && m->totalUsage.requestCount > 0 && m->lastActivityTime;
    });
    std::printf("history %d lines, first figures and usage after %.1f ms\n", historyLines,
                std::chrono::duration<double, std::milli>(SteadyClock::now() - startAt).count());

    std::vector<double> busy;
    std::vector<double> latency;
    std::ofstream history(claude + "/history.jsonl", std::ios::binary | std::ios::app);
    for (int i = 0; i < appends; ++i) {
        const std::int64_t before = seen;
        const auto written = SteadyClock::now();
        history << historyLine(100000 - appends + i, nowMs) << std::flush;
        busy.push_back(serve([&] { return seen != before; }));
        latency.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - written).count());
    }
    bench::print("main-thread time per update", bench::statsOf(busy));
    bench::print("write to figures", bench::statsOf(latency));
    return 0;
}
