#pragma once

#include <chrono>
#include <cstdint>

namespace quillpane {

// When a stop under way is given up and the process ended by force. The forced end is for a
// stop that hangs, not for one that is slow: only a stop that has made no progress for the
// stall limit ends so (a write that stalls, a standard output nobody reads, a reader on a hung
// mount), or one still going at the ceiling. Progress is any change of a reading (such as
// StopProgress::reading) between two looks.
class StopDeadline
{
public:
    using Clock = std::chrono::steady_clock;
    struct Limits
    {
        std::chrono::milliseconds stall;
        std::chrono::milliseconds ceiling;
    };
    enum class Verdict { going, stalled, tooLong };

    StopDeadline(Limits limits, Clock::time_point began, std::uint64_t reading);

    // Takes a reading at `now`. A change since the last look is progress, however long ago that
    // look was: a watch that got no time for a while does not take the stop for a hung one.
    Verdict look(Clock::time_point now, std::uint64_t reading);
    // When to look next: often enough that a stall is seen soon after the limit.
    Clock::time_point nextLook(Clock::time_point now) const;

private:
    Limits m_limits;
    Clock::time_point m_began;
    Clock::time_point m_changed;
    std::uint64_t m_reading;
};

} // namespace quillpane
