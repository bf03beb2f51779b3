/*
 * Gives each scheduled task its own heap QTimer under a fresh id. m_timers lists only pending
 * tasks, so firing and cancelling both remove the entry.
 */
#include "platform/QtTimerScheduler.h"

#include <QTimer>

namespace quillpane {

QtTimerScheduler::~QtTimerScheduler()
{
    for (auto &[id, timer] : m_timers)
        delete timer;
}

Scheduler::TaskId QtTimerScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    const TaskId id = m_nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)] {
        // A missing id means the task was cancelled, so nothing runs. The entry is erased before
        // task() so that cancelling its own id inside the task is ignored. deleteLater is used
        // because this timer is still emitting.
        const auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        it->second->deleteLater();
        m_timers.erase(it);
        task();
    });
    m_timers.emplace(id, timer);
    timer->start(delay);
    return id;
}

void QtTimerScheduler::cancel(TaskId id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // The timer may be the one whose timeout is running right now.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

} // namespace quillpane
