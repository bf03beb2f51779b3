// The stop's progress is the processor time of the counted threads: one at work moves the
// reading, one blocked (as on a write nobody takes) does not.
#include "platform/StopProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace quillpane;

TEST(StopProgress, ACountedThreadAtWorkMovesTheReadingAndABlockedOneDoesNot)
{
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::atomic<bool> counted { false };
    std::atomic<bool> working { true };
    std::thread thread([&] {
        const StopProgress::CountedThread count;
        counted = true;
        // Works until told to stop, then waits in a read nobody answers until the test ends it.
        volatile unsigned spin = 0;
        while (working)
            spin = spin + 1;
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(gate[0], &byte, 1);
    });
    while (!counted) {
        std::this_thread::yield();
    }
    const std::uint64_t first = StopProgress::reading();
    std::uint64_t now = first;
    while (now == first)
        now = StopProgress::reading();
    EXPECT_GT(now, first);
    working = false;

    // Blocked: two readings with time between them are the same.
    std::uint64_t before = StopProgress::reading();
    for (int tries = 0; tries < 100; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::uint64_t after = StopProgress::reading();
        if (after == before)
            break;
        before = after; // still winding down from the loop
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(StopProgress::reading(), before) << "a blocked thread moved the reading";

    EXPECT_EQ(::write(gate[1], "x", 1), 1);
    thread.join();
    ::close(gate[0]);
    ::close(gate[1]);
}
