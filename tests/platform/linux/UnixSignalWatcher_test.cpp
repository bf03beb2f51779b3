// A signal starts the orderly way out on the main thread; when that has not ended the process by
// the deadline (the main thread busy), the watch runs the last words and ends it on its own.
#include "platform/linux/UnixSignalWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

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

// The forced end is for a stop that hangs, maybe on standard output itself: a thread stuck
// writing to a pipe nobody reads holds stdout's lock. It must end the process all the same,
// with its line on standard error when that can take it and without it when it cannot.
TEST(UnixSignalWatcher, TheForcedEndTakesNoLockAndEndsWhateverStandardErrorDoes)
{
    for (const bool errorFull : { false, true }) {
        SCOPED_TRACE(errorFull ? "standard error a full pipe" : "standard error a pipe with room");
        int errorPipe[2];
        ASSERT_EQ(::pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK), 0);
        if (errorFull) {
            const std::string block(4096, 'x');
            while (::write(errorPipe[1], block.data(), block.size()) > 0) {
            }
        }
        // A write to a full pipe waits, as it would for a program's real standard error.
        ::fcntl(errorPipe[1], F_SETFL, ::fcntl(errorPipe[1], F_GETFL) & ~O_NONBLOCK);
        std::fflush(stderr);
        const int savedError = ::dup(STDERR_FILENO);
        ::dup2(errorPipe[1], STDERR_FILENO);

        Ending ending;
        bool ended = false;
        {
            UnixSignalWatcher watcher({ SIGUSR2 });
            watcher.setStopDeadline(milliseconds(50), ending.words(), ending.exit());
            // Held here as a thread stuck writing would hold it.
            ::flockfile(stdout);
            std::raise(SIGUSR2);
            {
                std::unique_lock lock(ending.mutex);
                // Only a guard against a hang: the watch acts as soon as the deadline passes.
                ended = ending.changed.wait_for(lock, seconds(30), [&] { return ending.status.has_value(); });
            }
            // A watch stuck on the lock goes on now, so the watcher can be taken down.
            ::funlockfile(stdout);
        }
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);
        ::close(errorPipe[1]);
        std::string said;
        if (!errorFull) {
            char buffer[256];
            const ssize_t n = ::read(errorPipe[0], buffer, sizeof buffer);
            said.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        ::close(errorPipe[0]);

        ASSERT_TRUE(ended) << "the forced end waited for a lock";
        EXPECT_EQ(ending.status, 128 + SIGUSR2);
        EXPECT_TRUE(ending.lastWordsBeforeExit);
        if (!errorFull) {
            EXPECT_EQ(said, "Quillpane: not stopped in order within 50 ms of signal " + std::to_string(SIGUSR2) +
                              "; ending now\n");
        }
    }
}
