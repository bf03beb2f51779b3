#pragma once

// One animated number stepped on the Scheduler seam (about 60 steps a second), so tests
// advance an animation exactly instead of waiting for it. Without a scheduler every change
// lands at once.

#include "platform/Scheduler.h"

#include <chrono>
#include <functional>

namespace quillpane {

class ScheduledAnimation
{
public:
    enum class Curve { easeInOut, spring };

    // `apply` receives every new value (the last one is the target exactly).
    ScheduledAnimation(Scheduler *scheduler, std::function<void(double)> apply, double initial = 0);
    ~ScheduledAnimation();
    ScheduledAnimation(const ScheduledAnimation &) = delete;
    ScheduledAnimation &operator=(const ScheduledAnimation &) = delete;

    // From the current value to `target`: an ease-in-out over `duration`, or a spring with
    // that response and damping fraction 0.7 (overshooting a little), settled after a second.
    void animateTo(double target, Curve curve, std::chrono::milliseconds duration);
    void jumpTo(double target);
    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isRunning() const { return m_task != 0; }

    // The curve's progress (0 at the start, 1 at the end) after `elapsed`.
    static double progress(Curve curve, std::chrono::milliseconds duration, std::chrono::milliseconds elapsed);

private:
    void step();

    Scheduler *m_scheduler;
    std::function<void(double)> m_apply;
    double m_value;
    double m_from = 0;
    double m_target;
    Curve m_curve = Curve::easeInOut;
    std::chrono::milliseconds m_duration { 0 };
    std::chrono::milliseconds m_elapsed { 0 };
    Scheduler::TaskId m_task = 0;
};

} // namespace quillpane
