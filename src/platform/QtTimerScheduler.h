#pragma once

#include "platform/Scheduler.h"

#include <map>

class QTimer;

namespace quillpane {

// Scheduler on single-shot QTimers of the thread that owns it.
class QtTimerScheduler : public Scheduler
{
public:
    QtTimerScheduler() = default;
    ~QtTimerScheduler() override;
    QtTimerScheduler(const QtTimerScheduler &) = delete;
    QtTimerScheduler &operator=(const QtTimerScheduler &) = delete;

    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    std::map<TaskId, QTimer *> m_timers;
    TaskId m_nextId = 1;
};

} // namespace quillpane
