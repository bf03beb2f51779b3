#include "platform/StopDeadline.h"

#include <algorithm>

namespace quillpane {

namespace {
// Looks per stall limit: a stall is seen within a quarter of the limit after it passed.
constexpr int kLooksPerStall = 4;
} // namespace

StopDeadline::StopDeadline(Limits limits, Clock::time_point began, std::uint64_t reading)
    : m_limits(limits)
    , m_began(began)
    , m_changed(began)
    , m_reading(reading)
{
}

StopDeadline::Verdict StopDeadline::look(Clock::time_point now, std::uint64_t reading)
{
    if (now - m_began >= m_limits.ceiling)
        return Verdict::tooLong;
    if (reading != m_reading) {
        m_reading = reading;
        m_changed = now;
        return Verdict::going;
    }
    return now - m_changed >= m_limits.stall ? Verdict::stalled : Verdict::going;
}

StopDeadline::Clock::time_point StopDeadline::nextLook(Clock::time_point now) const
{
    const auto step = std::max<Clock::duration>(m_limits.stall / kLooksPerStall, std::chrono::milliseconds(1));
    return std::min({ now + step, m_changed + m_limits.stall, m_began + m_limits.ceiling });
}

} // namespace quillpane
