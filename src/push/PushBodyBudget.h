#pragma once

// The one bound on request bodies in flight on the loopback server: the bytes of every body
// being read, decoded or handled, across its connections and both sides (HTTP requests and
// WebSocket messages), held from the moment a body's size is known until it is answered. A
// body that does not fit waits, unread, for room. A body that fits in the room left is let in
// even when larger ones wait before it, but each waiting body lets at most the whole limit pass
// it, so a large body is not passed over for ever by smaller ones. While bodies wait, one that
// holds a share and sends nothing for a while loses it: stalled clients cannot hold everyone
// else. Lives on the server's thread.

#include "platform/Scheduler.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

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
    // While bodies wait, the arriving ones are checked this often; one that sent nothing across
    // kStallChecks checks in a row (about two seconds) is stalled and loses its share.
    static constexpr std::chrono::milliseconds kStallCheck { 500 };
    static constexpr int kStallChecks = 4;

    explicit PushBodyBudget(std::size_t limit = kDefaultBytes)
        : m_limit(limit)
    {
    }
    ~PushBodyBudget();
    PushBodyBudget(const PushBodyBudget &) = delete;
    PushBodyBudget &operator=(const PushBodyBudget &) = delete;

    // Times the stall checks, on the budget's thread; it must outlive the budget or be replaced.
    // Without one no share is taken back.
    void setScheduler(Scheduler *scheduler);

    std::size_t limit() const { return m_limit; }
    // Bytes held by bodies now.
    std::size_t used() const { return m_used; }
    std::size_t waiting() const { return m_waiters.size(); }
    // A smaller limit holds back new bodies until enough is given back; a larger one lets
    // waiting ones in at once.
    void setLimit(std::size_t bytes);

    // Takes `bytes` when they fit and no waiting body has let the whole limit pass it already.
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

    // Called when a watched body stalls while others wait, after its watch has ended: it must
    // answer its client and give the share back. It may call into the budget.
    using Reclaim = std::function<void()>;
    // A body that holds a share is still arriving. Returns the watch's id (never 0).
    std::uint64_t watch(Reclaim reclaim);
    // Bytes of the watched body arrived.
    void progressed(std::uint64_t watch);
    // The body came whole, or its holder left: it is no longer watched. Unknown ids are ignored.
    void unwatch(std::uint64_t watch);

private:
    struct Waiter
    {
        std::uint64_t ticket;
        std::size_t bytes;
        Admitted admitted;
        std::size_t passedBy = 0; // bytes let in ahead of it since it began waiting
    };
    struct Watch
    {
        Reclaim reclaim;
        bool progressed = false; // since the last check
        int quietChecks = 0;
    };
    bool fits(std::size_t bytes) const;
    // Whether `bytes` may go ahead of the waiters before `end`; if so they are charged for it.
    bool passes(std::size_t bytes, std::deque<Waiter>::iterator end);
    void admitWaiting();
    void startChecks();
    void checkStalls();

    std::size_t m_limit;
    std::size_t m_used = 0;
    std::deque<Waiter> m_waiters;
    std::uint64_t m_nextTicket = 1;
    std::unordered_map<std::uint64_t, Watch> m_watches;
    std::uint64_t m_nextWatch = 1;
    Scheduler *m_scheduler = nullptr;
    Scheduler::TaskId m_check = 0; // the stall check scheduled, if any
};

} // namespace quillpane
