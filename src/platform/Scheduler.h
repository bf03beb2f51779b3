#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace quillpane {

// One-shot delayed work on the main thread, behind an interface so tests can run the
// delays at once and exactly.
class Scheduler
{
public:
    using TaskId = std::uint64_t;

    virtual ~Scheduler() = default;

    // Runs `task` once, on the main thread, `delay` from now. Ids are never 0.
    virtual TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Drops a task that has not run yet; an unknown or finished id is ignored.
    virtual void cancel(TaskId id) = 0;
};

} // namespace quillpane
