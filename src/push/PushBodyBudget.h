#pragma once

// The one bound on request bodies in flight on the loopback server: the bytes of every body
// being read, decoded or handled, across its connections and both sides (HTTP requests and
// WebSocket messages), held from the moment a body's size is known until it is answered. A
// body that does not fit waits, unread, for the bodies before it to be answered; the order of
// waiting is kept, so a large body is not passed over for ever by smaller ones. Lives on the
// server's thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace quillpane {

class PushBodyBudget
{
public:
    // Room for two of the largest bodies at once: enough that pushes flow, little enough that
    // what they cost while decoded and applied stays small beside the program.
    static constexpr std::size_t kDefaultBytes = 32 * 1024 * 1024;
    // Bodies up to this size come with their head in one read and pass without waiting, so a
    // full budget never holds up /health, MCP or a small push; the server's own bounds on
    // connections and buffered bytes bound them.
    static constexpr std::size_t kFreeBytes = 64 * 1024;

    explicit PushBodyBudget(std::size_t limit = kDefaultBytes)
        : m_limit(limit)
    {
    }
    PushBodyBudget(const PushBodyBudget &) = delete;
    PushBodyBudget &operator=(const PushBodyBudget &) = delete;

    std::size_t limit() const { return m_limit; }
    // Bytes held by bodies now.
    std::size_t used() const { return m_used; }
    std::size_t waiting() const { return m_waiters.size(); }
    // A smaller limit holds back new bodies until enough is given back; a larger one lets
    // waiting ones in at once.
    void setLimit(std::size_t bytes);

    // Takes `bytes` when they fit and nobody waits before them.
    bool tryTake(std::size_t bytes);
    // Gives back bytes taken, then lets in the waiting bodies that now fit, in order.
    void give(std::size_t bytes);

    // Called once `bytes` were taken for the waiter, from inside give() or setLimit(): it
    // must only note the bytes and schedule its reading, never call back into the budget.
    using Admitted = std::function<void()>;
    // Waits for `bytes` (more than the whole limit are let in once nothing else is held).
    // Returns a ticket for cancel().
    std::uint64_t wait(std::size_t bytes, Admitted admitted);
    // The waiter is gone: it will not be admitted. Nothing when it already was.
    void cancel(std::uint64_t ticket);

private:
    struct Waiter
    {
        std::uint64_t ticket;
        std::size_t bytes;
        Admitted admitted;
    };
    bool fits(std::size_t bytes) const;
    void admitWaiting();

    std::size_t m_limit;
    std::size_t m_used = 0;
    std::deque<Waiter> m_waiters;
    std::uint64_t m_nextTicket = 1;
};

} // namespace quillpane
