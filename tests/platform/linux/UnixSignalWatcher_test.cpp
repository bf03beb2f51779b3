// A signal starts the orderly way out on the main thread; when that hangs (no progress for the
// stall limit), the watch runs the last words and ends the process on its own. A stop that is slow
// but moving is left to finish, and a stop begun by quitting is watched the same.
#include "platform/linux/UnixSignalWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

constexpr StopDeadline::Limits kQuickStall { milliseconds(50), seconds(600) };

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

// A progress the test moves: while it moves, every look of the watch sees a change.
struct MovingProgress
{
    std::mutex mutex;
    std::condition_variable looked;
    bool moving = true;
    std::uint64_t count = 0;
    steady_clock::time_point lastLook;

    UnixSignalWatcher::Progress reading()
    {
        return [this] {
            const std::lock_guard lock(mutex);
            if (moving)
                ++count;
            lastLook = steady_clock::now();
            looked.notify_all();
            return count;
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
        watcher.setStopDeadline(kQuickStall, ending.words(), ending.exit());
        std::raise(SIGUSR2);
        std::unique_lock lock(ending.mutex);
        // The wait only guards against a hang; the watch ends it as soon as it acts.
        ASSERT_TRUE(ending.changed.wait_for(lock, seconds(30), [&] { return ending.status.has_value(); }));
    }
    EXPECT_EQ(ending.status, 128 + SIGUSR2);
    EXPECT_TRUE(ending.lastWordsBeforeExit);
}

TEST(UnixSignalWatcher, AStopThatKeepsMovingIsLeftToFinishAndEndedOnceItHangs)
{
    Ending ending;
    MovingProgress progress;
    std::atomic<std::thread::id> toldOn;
    {
        UnixSignalWatcher watcher({ SIGUSR2 });
        watcher.setStopDeadline(kQuickStall, ending.words(), ending.exit(), progress.reading());
        watcher.setOnStop([&] { toldOn = std::this_thread::get_id(); });
        const auto signalled = steady_clock::now();
        std::raise(SIGUSR2);
        {
            // Moving well past the stall limit: left alone all the while.
            std::unique_lock lock(progress.mutex);
            ASSERT_TRUE(progress.looked.wait_for(lock, seconds(30), [&] {
                return progress.lastLook >= signalled + 4 * kQuickStall.stall;
            }));
            {
                const std::lock_guard ended(ending.mutex);
                EXPECT_FALSE(ending.status.has_value()) << "a stop that moves was ended";
            }
            progress.moving = false;
        }
        std::unique_lock lock(ending.mutex);
        ASSERT_TRUE(ending.changed.wait_for(lock, seconds(30), [&] { return ending.status.has_value(); }));
    }
    EXPECT_EQ(ending.status, 128 + SIGUSR2);
    EXPECT_TRUE(ending.lastWordsBeforeExit);
    // No event loop ran here: the watch itself told of the stop.
    EXPECT_NE(toldOn.load(), std::thread::id());
    EXPECT_NE(toldOn.load(), std::this_thread::get_id());
}

// Quitting from the window or the tray is no signal, and may hang as well (a reader on a hung
// mount): the same watch ends it, with a status of its own.
TEST(UnixSignalWatcher, AStopBegunByQuittingIsWatchedTheSame)
{
    Ending ending;
    int told = 0;
    {
        UnixSignalWatcher watcher({ SIGUSR2 });
        watcher.setStopDeadline(kQuickStall, ending.words(), ending.exit(), [] { return std::uint64_t(0); });
        watcher.beginStop();
        {
            std::unique_lock lock(ending.mutex);
            ASSERT_TRUE(ending.changed.wait_for(lock, seconds(30), [&] { return ending.status.has_value(); }));
        }
        // Whoever asks to hear of the stop once it has begun is told at once.
        watcher.setOnStop([&] { ++told; });
        EXPECT_EQ(told, 1);
    }
    EXPECT_EQ(ending.status, 1);
    EXPECT_TRUE(ending.lastWordsBeforeExit);
}

TEST(UnixSignalWatcher, AnOrderlyEndBeforeTheDeadlineLeavesTheProcessAlone)
{
    const sighandler_t before = handlerOf(SIGUSR2);
    Ending ending;
    {
        UnixSignalWatcher watcher({ SIGUSR2 });
        EXPECT_NE(handlerOf(SIGUSR2), before);
        watcher.setStopDeadline({ seconds(60), seconds(600) }, ending.words(), ending.exit());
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
            watcher.setStopDeadline(kQuickStall, ending.words(), ending.exit());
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
            EXPECT_EQ(said, "Quillpane: not stopped in order: no progress for 50 ms after signal " +
                              std::to_string(SIGUSR2) + "; ending now\n");
        }
    }
}
