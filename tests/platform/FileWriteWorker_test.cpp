#include "platform/FileWriteWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace quillpane;
using namespace std::chrono;

namespace {

// Runs on the writer until it is asked to stop (or a guard against a hang passes); tells whether
// it was asked.
bool runUntilAskedToStop(const FileWriteWorker &worker, std::promise<void> &started)
{
    started.set_value();
    const auto guard = steady_clock::now() + seconds(30);
    while (!worker.stopRequested()) {
        if (steady_clock::now() > guard)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// At quit only the newest content matters: a write still running while a newer one waits is
// asked to stop, and finishNewest returns once the newer one has run. Without a newer one
// waiting, nothing is asked to stop.
TEST(FileWriteWorker, FinishingTheNewestAsksAnOlderWriteStillRunningToStop)
{
    FileWriteWorker worker;
    std::promise<void> started;
    std::promise<bool> asked;
    worker.submit([&] { asked.set_value(runUntilAskedToStop(worker, started)); });
    started.get_future().wait();
    std::atomic<bool> newerRan { false };
    std::atomic<bool> newerAsked { true };
    worker.submit([&] {
        newerAsked = worker.stopRequested();
        newerRan = true;
    });
    worker.finishNewest();
    EXPECT_TRUE(asked.get_future().get()) << "the older write was not asked to stop";
    EXPECT_TRUE(newerRan);
    EXPECT_FALSE(newerAsked) << "the newest write was asked to stop";

    // Alone, a running write is waited for as it is.
    std::atomic<bool> aloneAsked { true };
    worker.submit([&] {
        std::this_thread::sleep_for(milliseconds(20));
        aloneAsked = worker.stopRequested();
    });
    worker.finishNewest();
    EXPECT_FALSE(aloneAsked);
}
