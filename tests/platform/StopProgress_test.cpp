// The stop's progress is the processor time of the counted threads: one at work moves the
// reading, one blocked (as on a write nobody takes) does not.
#include "platform/StopProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace quillpane;

namespace {

// Whether the thread `tid` of this process sleeps (blocked in a call).
bool sleeping(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end != std::string::npos && line.compare(end, 3, ") S") == 0;
}

} // namespace

TEST(StopProgress, ACountedThreadAtWorkMovesTheReadingAndABlockedOneDoesNot)
{
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::atomic<pid_t> tid { 0 };
    std::atomic<bool> working { true };
    std::thread thread([&] {
        const StopProgress::CountedThread count;
        tid = ::gettid();
        // Works until told to stop, then waits in a read nobody answers until the test ends it.
        volatile unsigned spin = 0;
        while (working)
            spin = spin + 1;
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(gate[0], &byte, 1);
    });
    while (tid == 0)
        std::this_thread::yield();
    const std::uint64_t first = StopProgress::reading();
    std::uint64_t now = first;
    while (now == first)
        now = StopProgress::reading();
    EXPECT_GT(now, first);

    working = false;
    while (!sleeping(tid))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t blocked = StopProgress::reading();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(StopProgress::reading(), blocked) << "a blocked thread moved the reading";

    EXPECT_EQ(::write(gate[1], "x", 1), 1);
    thread.join();
    ::close(gate[0]);
    ::close(gate[1]);
}
