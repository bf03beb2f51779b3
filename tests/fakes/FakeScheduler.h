#pragma once

#include "platform/Scheduler.h"

#include <map>
#include <utility>

namespace quillpane {

// Runs scheduled tasks only when the test advances its time: exact and instant.
class FakeScheduler : public Scheduler
{
public:
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        const TaskId id = m_nextId++;
        m_tasks.emplace(id, Task { m_now + delay, std::move(task) });
        return id;
    }
    void cancel(TaskId id) override { m_tasks.erase(id); }

    // Moves time forward, running every task that falls due on the way, in due order.
    void advance(std::chrono::milliseconds by)
    {
        const auto end = m_now + by;
        for (;;) {
            auto next = m_tasks.end();
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
                if (it->second.due <= end && (next == m_tasks.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_tasks.end())
                break;
            m_now = next->second.due;
            auto task = std::move(next->second.run);
            m_tasks.erase(next);
            task();
        }
        m_now = end;
    }

    std::size_t pendingCount() const { return m_tasks.size(); }
    std::chrono::milliseconds now() const { return m_now; }

private:
    struct Task
    {
        std::chrono::milliseconds due;
        std::function<void()> run;
    };
    std::map<TaskId, Task> m_tasks;
    std::chrono::milliseconds m_now { 0 };
    TaskId m_nextId = 1;
};

} // namespace quillpane
