#include "sources/WorkerChannel.h"

#include "support/EventLoop.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

// Counts the results that reach the receiver's thread, whether or not they are handed on yet.
class ArrivalCounter : public QObject
{
public:
    int arrivals = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++arrivals;
        return QObject::eventFilter(watched, event);
    }
};

// Two reads started one after the other are handed on in that order, even when the first one
// takes longer: the second waits for it.
TEST(WorkerChannel, ResultsAreHandedOnInTheOrderTheWorkWasStarted)
{
    QObject receiver;
    ArrivalCounter counter;
    receiver.installEventFilter(&counter);
    WorkerChannel channel(&receiver);

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<std::string> handedOn;
    channel.run<std::string>(
        [opened] {
            opened.wait();
            return std::string("first");
        },
        [&](std::string result) { handedOn.push_back(std::move(result)); });
    channel.run<std::string>([] { return std::string("second"); },
                             [&](std::string result) { handedOn.push_back(std::move(result)); });

    // The second result has reached this thread while the first is still being made.
    ASSERT_TRUE(test::waitUntil([&] { return counter.arrivals == 1; }));
    EXPECT_TRUE(handedOn.empty());

    gate.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return handedOn.size() == 2; }));
    EXPECT_EQ(handedOn, (std::vector<std::string> { "first", "second" }));

    // Later work keeps its place in the line too.
    channel.run<std::string>([] { return std::string("third"); },
                             [&](std::string result) { handedOn.push_back(std::move(result)); });
    ASSERT_TRUE(test::waitUntil([&] { return handedOn.size() == 3; }));
    EXPECT_EQ(handedOn.back(), "third");
}

// Fulfils its promise when the last copy goes: captured by a piece of work, it tells when the
// worker thread is done with it, whatever it handed on.
struct WhenGone
{
    std::promise<void> gone;
    ~WhenGone() { gone.set_value(); }
};

// A closed channel hands nothing on, not even a result that was waiting for an earlier one.
TEST(WorkerChannel, ClosingDropsResultsStillWaiting)
{
    QObject receiver;
    ArrivalCounter counter;
    receiver.installEventFilter(&counter);
    WorkerChannel channel(&receiver);

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    auto whenGone = std::make_shared<WhenGone>();
    std::future<void> workerDone = whenGone->gone.get_future();
    int handedOn = 0;
    channel.run<int>(
        [opened, whenGone = std::move(whenGone)] {
            opened.wait();
            return 1;
        },
        [&](int) { ++handedOn; });
    channel.run<int>([] { return 2; }, [&](int) { ++handedOn; });
    ASSERT_TRUE(test::waitUntil([&] { return counter.arrivals == 1; }));
    channel.close();
    gate.set_value();
    // Once the first worker has finished, whatever it sent is in this thread's queue.
    workerDone.wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.arrivals, 1) << "the first result reached the receiver after close()";
    EXPECT_EQ(handedOn, 0);
}

// The program waits for every worker before it ends, also for work whose channel is gone: no
// worker thread is left (writing a line, say) when exit() runs.
TEST(WorkerChannel, WaitingForAllWorkWaitsForWorkWhoseChannelIsGone)
{
    QObject receiver;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> workRan { false };
    {
        WorkerChannel channel(&receiver);
        channel.run<int>(
            [opened, &workRan] {
                opened.wait();
                workRan = true;
                return 1;
            },
            [](int) {});
    }
    std::future<bool> waited = std::async(std::launch::async, [&] {
        WorkerChannel::waitForAllWork();
        return workRan.load();
    });
    // Still waiting while the work is held (a busy machine may only make this pass more easily).
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.set_value();
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(waited.get()) << "it returned before the work had run";
}

} // namespace
