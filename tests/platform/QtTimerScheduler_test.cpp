/*
 * Drives QtTimerScheduler through the event loop. schedule returns a nonzero task id that cancel
 * takes. Tasks run once in the order they fall due, a cancelled task never runs, a second cancel
 * is harmless, and a task may cancel itself or schedule another from inside its own run.
 */
#include "platform/QtTimerScheduler.h"

#include "support/EventLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace quillpane;
using namespace std::chrono;

TEST(QtTimerScheduler, RunsTasksOnceInDueOrderAndDropsCancelledOnes)
{
    QtTimerScheduler scheduler;
    std::vector<int> ran;
    scheduler.schedule(milliseconds(30), [&] { ran.push_back(2); });
    // It falls due between the other two, so if it ran, the list would read 1, 0, 2.
    const auto cancelled = scheduler.schedule(milliseconds(10), [&] { ran.push_back(0); });
    scheduler.schedule(milliseconds(5), [&] { ran.push_back(1); });
    scheduler.cancel(cancelled);
    scheduler.cancel(cancelled);
    EXPECT_NE(cancelled, 0u);

    test::waitUntil([&] { return ran.size() >= 2; });
    // Gives a stray extra firing a chance to happen before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int> { 1, 2 }));
}

TEST(QtTimerScheduler, ATaskMayCancelItselfOrScheduleAnother)
{
    QtTimerScheduler scheduler;
    int runs = 0;
    Scheduler::TaskId self = 0;
    self = scheduler.schedule(milliseconds(1), [&] {
        ++runs;
        scheduler.cancel(self);
        scheduler.schedule(milliseconds(1), [&] { ++runs; });
    });
    test::waitUntil([&] { return runs >= 2; });
    EXPECT_EQ(runs, 2);
}
