// A signal starts the orderly way out on the main thread; when that has not ended the process by
// the deadline (the main thread busy), the watch runs the last words and ends it on its own.
#include "platform/linux/UnixSignalWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>

using namespace quillpane;
using namespace std::chrono;

namespace {

// What the watch did in place of ending the test's process.
struct Ending
{
    std::mutex mutex;
    std::condition_variable changed;
    bool lastWords = false;
    std::optional<int> status;
    bool lastWordsBeforeExit = false;

    UnixSignalWatcher::Exit exit()
    {
        return [this](int code) {
            const std::lock_guard lock(mutex);
            status = code;
            lastWordsBeforeExit = lastWords;
            changed.notify_all();
        };
    }
    std::function<void()> words()
    {
        return [this] {
            const std::lock_guard lock(mutex);
            lastWords = true;
        };
    }
};

sighandler_t handlerOf(int number)
{
    struct sigaction current
    {
    };
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

} // namespace

TEST(UnixSignalWatcher, PastTheDeadlineTheLastWordsRunAndTheProcessEnds)
{
    Ending ending;
    {
        UnixSignalWatcher watcher({ SIGUSR2 });
        watcher.setStopDeadline(milliseconds(50), ending.words(), ending.exit());
        std::raise(SIGUSR2);
        std::unique_lock lock(ending.mutex);
        // The wait only guards against a hang; the watch ends it as soon as it acts.
        ASSERT_TRUE(ending.changed.wait_for(lock, seconds(30), [&] { return ending.status.has_value(); }));
    }
    EXPECT_EQ(ending.status, 128 + SIGUSR2);
    EXPECT_TRUE(ending.lastWordsBeforeExit);
}

TEST(UnixSignalWatcher, AnOrderlyEndBeforeTheDeadlineLeavesTheProcessAlone)
{
    const sighandler_t before = handlerOf(SIGUSR2);
    Ending ending;
    {
        UnixSignalWatcher watcher({ SIGUSR2 });
        EXPECT_NE(handlerOf(SIGUSR2), before);
        watcher.setStopDeadline(seconds(60), ending.words(), ending.exit());
        std::raise(SIGUSR2);
        // The program's orderly end takes the watcher down with it.
    }
    EXPECT_FALSE(ending.status.has_value());
    EXPECT_FALSE(ending.lastWords);
    EXPECT_EQ(handlerOf(SIGUSR2), before) << "the handler that was there before is back";
}
