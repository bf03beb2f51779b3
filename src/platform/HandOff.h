#pragma once

// ThreadSanitizer watches only code built with it, and Qt is not. When Qt carries a task or a
// result from one thread to another (a queued call, a thread pool, a blocking call), it orders
// the two sides with locks of its own that the sanitizer cannot see, so it would report our
// two sides as a race. These calls state such a hand-off to the sanitizer; in any other build
// they are nothing.

#include "platform/ThreadSanitizer.h"

#include <type_traits>
#include <utility>

#ifdef QUILLPANE_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

namespace quillpane::handoff {

// On the handing thread: what it wrote before this is seen by a thread that then acquires the
// same token.
inline void release([[maybe_unused]] const void *token)
{
#ifdef QUILLPANE_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void acquire([[maybe_unused]] const void *token)
{
#ifdef QUILLPANE_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(token));
#endif
}

// A task that states its own hand-off: each copy or move of it (into Qt's queue) releases it,
// and running or destroying it (on the receiving thread) acquires it first; a run releases it
// again when done. A slot may be one too: Qt may destroy a connection's slot on another thread
// than the one that made it (a network reply's, on its network thread).
template<typename Task>
class Handed
{
public:
    explicit Handed(Task task)
        : m_task(std::move(task))
    {
        release(this);
    }
    Handed(Handed &&other)
        : m_task((acquire(&other), std::move(other.m_task)))
    {
        release(this);
    }
    Handed(const Handed &other)
        : m_task((acquire(&other), other.m_task))
    {
        release(this);
    }
    Handed &operator=(const Handed &) = delete;
    Handed &operator=(Handed &&) = delete;
    ~Handed() { acquire(this); }

    // The return type is spelled out so a caller (Qt's connect) can ask what it may be called with.
    template<typename... Args>
    auto operator()(Args &&...args) -> decltype(std::declval<Task &>()(std::forward<Args>(args)...))
    {
        acquire(this);
        // Released again once run, for the thread that destroys it (the caller of a blocking call).
        struct Ran
        {
            const Handed *handed;
            ~Ran() { release(handed); }
        } ran { this };
        return m_task(std::forward<Args>(args)...);
    }

private:
    Task m_task;
};

template<typename Task>
Handed<std::decay_t<Task>> handed(Task &&task)
{
    return Handed<std::decay_t<Task>>(std::forward<Task>(task));
}

} // namespace quillpane::handoff
