#include "platform/StopProgress.h"

#include <atomic>
#include <cstddef>
#include <ctime>
#include <pthread.h>

namespace quillpane {

namespace {

// Plain slots, never destroyed, so that a reading from the thread that ends the process finds
// them whole. An empty slot holds the realtime clock, which is never a thread's processor clock.
constexpr std::size_t kSlots = 64;
std::atomic<clockid_t> g_clocks[kSlots];

} // namespace

StopProgress::CountedThread::CountedThread()
{
    clockid_t clock = CLOCK_REALTIME;
    if (::pthread_getcpuclockid(::pthread_self(), &clock) != 0)
        return;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        clockid_t empty = CLOCK_REALTIME;
        if (g_clocks[slot].compare_exchange_strong(empty, clock)) {
            m_slot = static_cast<int>(slot);
            return;
        }
    }
    // Every slot taken: this thread's work does not count, and a stop waiting on it alone may be
    // taken for a hung one.
}

StopProgress::CountedThread::~CountedThread()
{
    if (m_slot >= 0)
        g_clocks[m_slot].store(CLOCK_REALTIME);
}

std::uint64_t StopProgress::reading()
{
    std::uint64_t nanoseconds = 0;
    for (const std::atomic<clockid_t> &slot : g_clocks) {
        const clockid_t clock = slot.load();
        timespec used {};
        if (clock != CLOCK_REALTIME && ::clock_gettime(clock, &used) == 0)
            nanoseconds += static_cast<std::uint64_t>(used.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(used.tv_nsec);
    }
    return nanoseconds;
}

} // namespace quillpane
