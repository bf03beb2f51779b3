/*
 * Tracks the bytes held by request bodies against a limit, admits waiting bodies in order as room
 * frees, and uses a scheduler to find and reclaim shares held by stalled bodies while others wait.
 * tryTake and admissions charge m_used; give, setLimit and cancel rerun admitWaiting. Each body
 * let in ahead of waiters adds its size to their passedBy. The stall check is scheduled only while
 * there are both waiters and watches, and checkStalls rearms it.
 */
#include "push/PushBodyBudget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillpane {

PushBodyBudget::~PushBodyBudget()
{
    // Cancels any pending stall check, whose callback holds this pointer.
    setScheduler(nullptr);
}

void PushBodyBudget::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler && m_check)
        m_scheduler->cancel(m_check);
    m_check = 0;
    m_scheduler = scheduler;
    // With a new scheduler, checks start again at once if bodies wait and watches exist.
    startChecks();
}

void PushBodyBudget::setLimit(std::size_t bytes)
{
    m_limit = bytes;
    admitWaiting();
}

// Example: limit 100 with 70 used lets 30 in but not 31. With 120 used after the limit was
// lowered, min caps the subtraction so nothing fits until used drops. With nothing used, any size
// fits.
bool PushBodyBudget::fits(std::size_t bytes) const
{
    // A body larger than the whole budget still gets its turn, alone.
    return m_used == 0 || bytes <= m_limit - std::min(m_used, m_limit);
}

bool PushBodyBudget::passes(std::size_t bytes, std::deque<Waiter>::iterator end)
{
    // Every earlier waiter must still be passed by at most the limit. For example, with limit 100,
    // a waiter already passed by 80 blocks a 30-byte body but lets a 20-byte one go, raising its
    // passedBy to 100.
    const bool allowed = std::all_of(m_waiters.begin(), end,
                                     [&](const Waiter &waiter) { return waiter.passedBy + bytes <= m_limit; });
    if (allowed) {
        for (auto it = m_waiters.begin(); it != end; ++it)
            it->passedBy += bytes;
    }
    return allowed;
}

bool PushBodyBudget::tryTake(std::size_t bytes)
{
    // Checked against all waiters, so a new body cannot jump any waiter whose allowance it would
    // exceed.
    if (!fits(bytes) || !passes(bytes, m_waiters.end()))
        return false;
    m_used += bytes;
    return true;
}

void PushBodyBudget::give(std::size_t bytes)
{
    m_used -= std::min(bytes, m_used);
    admitWaiting();
}

std::uint64_t PushBodyBudget::wait(std::size_t bytes, Admitted admitted)
{
    const std::uint64_t ticket = m_nextTicket++;
    m_waiters.push_back(Waiter { ticket, bytes, std::move(admitted) });
    admitWaiting();
    startChecks();
    return ticket;
}

void PushBodyBudget::cancel(std::uint64_t ticket)
{
    const auto it = std::find_if(m_waiters.begin(), m_waiters.end(),
                                 [ticket](const Waiter &waiter) { return waiter.ticket == ticket; });
    if (it == m_waiters.end())
        return;
    m_waiters.erase(it);
    admitWaiting(); // one held back behind it may go now
}

void PushBodyBudget::admitWaiting()
{
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        // A waiter is checked only against those before it; later waiters are not charged when it
        // goes in.
        if (!fits(it->bytes) || !passes(it->bytes, it)) {
            ++it;
            continue;
        }
        // The waiter is moved out and erased before its callback runs, so the loop iterator stays
        // valid when admitted() is called.
        Waiter waiter = std::move(*it);
        it = m_waiters.erase(it);
        m_used += waiter.bytes;
        if (waiter.admitted)
            waiter.admitted();
    }
}

std::uint64_t PushBodyBudget::watch(Reclaim reclaim)
{
    const std::uint64_t id = m_nextWatch++;
    m_watches.emplace(id, Watch { std::move(reclaim) });
    startChecks();
    return id;
}

void PushBodyBudget::progressed(std::uint64_t watch)
{
    if (const auto it = m_watches.find(watch); it != m_watches.end())
        it->second.progressed = true;
}

void PushBodyBudget::unwatch(std::uint64_t watch)
{
    m_watches.erase(watch);
}

void PushBodyBudget::startChecks()
{
    if (m_check || !m_scheduler || m_waiters.empty() || m_watches.empty())
        return;
    // Silence counts only while others wait: each watch starts afresh.
    for (auto &[id, watch] : m_watches) {
        watch.progressed = false;
        watch.quietChecks = 0;
    }
    // The lambda captures this; setScheduler and the destructor cancel it through m_check.
    m_check = m_scheduler->schedule(kStallCheck, [this] { checkStalls(); });
}

void PushBodyBudget::checkStalls()
{
    // Cleared first because the task has fired. A reclaim below that calls wait would then
    // schedule a new check through startChecks, and the rearm at the end sees it.
    m_check = 0;
    if (m_waiters.empty())
        return;
    std::vector<std::uint64_t> stalled;
    for (auto &[id, watch] : m_watches) {
        // With kStallChecks at 4, a watch silent across four checks in a row (about two seconds at
        // 500 ms) is stalled. Any progress resets its count to 0.
        watch.quietChecks = watch.progressed ? 0 : watch.quietChecks + 1;
        watch.progressed = false;
        if (watch.quietChecks >= kStallChecks)
            stalled.push_back(id);
    }
    for (const std::uint64_t id : stalled) {
        if (m_waiters.empty())
            break; // the room freed so far was enough
        const auto it = m_watches.find(id);
        if (it == m_watches.end())
            continue; // gone with an earlier one's answer
        // The watch is erased before its reclaim runs, so a reclaim that calls unwatch or give
        // finds it already gone.
        Reclaim reclaim = std::move(it->second.reclaim);
        m_watches.erase(it);
        if (reclaim)
            reclaim();
    }
    // Rearmed only if no reclaim above already scheduled a check.
    if (!m_check && m_scheduler && !m_waiters.empty() && !m_watches.empty())
        m_check = m_scheduler->schedule(kStallCheck, [this] { checkStalls(); });
}

} // namespace quillpane
