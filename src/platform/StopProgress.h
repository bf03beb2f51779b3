#pragma once

#include <cstdint>

namespace quillpane {

// The processor time of the threads whose work a stop of the program waits for: the main thread
// and the threads that write files. It tells a stop that is slow from one that hangs: on a busy
// machine these threads get little time but use what they get, while a thread stuck on a write
// nobody takes, on a hung mount or on a lock uses none.
class StopProgress
{
public:
    // Counts the processor time of the thread that makes it, for as long as it lives.
    class CountedThread
    {
    public:
        CountedThread();
        ~CountedThread();
        CountedThread(const CountedThread &) = delete;
        CountedThread &operator=(const CountedThread &) = delete;

    private:
        int m_slot = -1;
    };

    // The counted threads' processor time together, in nanoseconds; only a change means
    // anything. Any thread, without a lock or an allocation.
    static std::uint64_t reading();
};

} // namespace quillpane
