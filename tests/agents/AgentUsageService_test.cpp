#include "agents/AgentUsageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace quillpane;

namespace {

// Runs the event loop until `done` holds or the time is up.
template<typename Done> bool waitFor(Done done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// A scan that waits for the test to let it go, counting its runs.
struct GatedScan
{
    QSemaphore started;
    QSemaphore release;
    std::atomic<int> runs { 0 };
    std::atomic<bool> sawCancel { false };

    AgentUsageService::Scan scan()
    {
        return [this](const std::atomic<bool> *cancel) -> std::optional<AgentUsageSummary> {
            const int run = ++runs;
            started.release();
            // Waits in short steps, looking at the flag between them as a scan does between chunks.
            while (!release.tryAcquire(1, 5)) {
                if (cancel->load()) {
                    sawCancel = true;
                    return std::nullopt;
                }
            }
            AgentUsageSummary summary;
            summary.total.requestCount = run;
            return summary;
        };
    }
};

} // namespace

TEST(AgentUsageService, HandsTheSummaryToTheMainThreadAndMergesRefreshesMeanwhile)
{
    AgentUsageService service;
    GatedScan gate;
    service.setScan("claude-code", gate.scan());
    std::vector<std::int64_t> delivered;
    bool onMainThread = true;
    QObject::connect(&service, &AgentUsageService::usageReady, [&](const QString &id, const AgentUsageSummary &s) {
        EXPECT_EQ(id, "claude-code");
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        delivered.push_back(s.total.requestCount);
    });

    service.refresh("claude-code");
    ASSERT_TRUE(gate.started.tryAcquire(1, 30000));
    EXPECT_TRUE(service.isScanning("claude-code"));
    service.refresh("claude-code");
    service.refresh("claude-code");
    service.refresh("claude-code");
    gate.release.release(2);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 2 && !service.isScanning("claude-code"); }, 30000));

    EXPECT_EQ(gate.runs.load(), 2);
    EXPECT_EQ(delivered, (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(service.isScanning("claude-code"));
    service.refresh("unknown");
}

TEST(AgentUsageService, RemovedAgentDeliversNothing)
{
    AgentUsageService service;
    GatedScan gate;
    service.setScan("codex", gate.scan());
    int delivered = 0;
    QObject::connect(&service, &AgentUsageService::usageReady, [&] { ++delivered; });
    service.refresh("codex");
    ASSERT_TRUE(gate.started.tryAcquire(1, 30000));
    service.removeAgent("codex");
    gate.release.release();
    EXPECT_FALSE(waitFor([&] { return delivered > 0; }, 200));
    EXPECT_TRUE(gate.sawCancel.load() || gate.runs.load() == 1);
}

// The gated scan ends only when released or cancelled, and it is never released: the service
// going away returns at all only because its scan was told to stop.
TEST(AgentUsageService, ScanRunningAtQuitStopsPromptly)
{
    GatedScan gate;
    {
        AgentUsageService service;
        service.setScan("claude-code", gate.scan());
        service.refresh("claude-code");
        ASSERT_TRUE(gate.started.tryAcquire(1, 30000));
    }
    EXPECT_TRUE(gate.sawCancel.load());
}
