/*
 * Steps one number toward a target in 16 ms frames on the Scheduler, passing each value to apply.
 * animateTo() records the start, target, curve and duration and schedules step(); each step adds a
 * frame to the elapsed time, evaluates progress(), interpolates between start and target and
 * schedules the next frame until done. At most one frame task is pending at a time.
 */
#include "ui/actions/ScheduledAnimation.h"

#include <cmath>
#include <numbers>

namespace quillpane {

namespace {
constexpr std::chrono::milliseconds kFrame { 16 };
constexpr std::chrono::milliseconds kSpringSettle { 1000 };
constexpr double kSpringDamping = 0.7;
} // namespace

ScheduledAnimation::ScheduledAnimation(Scheduler *scheduler, std::function<void(double)> apply, double initial)
    : m_scheduler(scheduler)
    , m_apply(std::move(apply))
    , m_value(initial)
    , m_target(initial)
{
}

ScheduledAnimation::~ScheduledAnimation()
{
    if (m_task && m_scheduler)
        m_scheduler->cancel(m_task);
}

double ScheduledAnimation::progress(Curve curve, std::chrono::milliseconds duration, std::chrono::milliseconds elapsed)
{
    const double t = elapsed.count() / 1000.0;
    // A damped spring whose period is the duration: at 300 ms, omega is about 20.94 and the damped
    // frequency about 14.95; at t = 0 the result is 1 − 1 = 0, and it overshoots 1 before
    // settling.
    if (curve == Curve::spring) {
        // The spring's tail is cut off at one second, whatever the duration.
        if (elapsed >= kSpringSettle)
            return 1;
        const double omega = 2 * std::numbers::pi / (duration.count() / 1000.0);
        const double damped = omega * std::sqrt(1 - kSpringDamping * kSpringDamping);
        const double decay = std::exp(-kSpringDamping * omega * t);
        return 1 - decay * (std::cos(damped * t) + kSpringDamping * omega / damped * std::sin(damped * t));
    }
    if (elapsed >= duration)
        return 1;
    const double x = t / (duration.count() / 1000.0);
    // Cubic ease-in-out: x = 0.25 gives 0.0625 and x = 0.75 gives 0.9375.
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

void ScheduledAnimation::animateTo(double target, Curve curve, std::chrono::milliseconds duration)
{
    // Asking for the target already being animated to, or already reached, changes nothing.
    if (target == m_target && (m_task || m_value == target))
        return;
    // Without a scheduler the value lands at once.
    if (!m_scheduler) {
        jumpTo(target);
        return;
    }
    // Starting from the current value lets a change of target mid-flight continue from where the
    // number is, with the elapsed time reset.
    m_from = m_value;
    m_target = target;
    m_curve = curve;
    m_duration = duration;
    m_elapsed = std::chrono::milliseconds(0);
    // A frame already pending is reused rather than doubled.
    if (!m_task)
        m_task = m_scheduler->schedule(kFrame, [this] { step(); });
}

void ScheduledAnimation::jumpTo(double target)
{
    if (m_task && m_scheduler)
        m_scheduler->cancel(m_task);
    m_task = 0;
    m_target = target;
    m_value = target;
    // apply is called even when the value did not change.
    m_apply(m_value);
}

void ScheduledAnimation::step()
{
    // The fired task is forgotten before anything else.
    m_task = 0;
    m_elapsed += kFrame;
    const double p = progress(m_curve, m_duration, m_elapsed);
    // A spring can reach exactly 1 while it still oscillates, so it is done only after its settle
    // time.
    const bool done = p == 1 && (m_curve == Curve::easeInOut || m_elapsed >= kSpringSettle);
    // The last value is set to the target exactly, not interpolated.
    m_value = done ? m_target : m_from + (m_target - m_from) * p;
    if (!done)
        m_task = m_scheduler->schedule(kFrame, [this] { step(); });
    // The next frame is scheduled before apply is called.
    m_apply(m_value);
}

} // namespace quillpane
