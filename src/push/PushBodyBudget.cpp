#include "push/PushBodyBudget.h"

#include <algorithm>
#include <utility>

namespace quillpane {

void PushBodyBudget::setLimit(std::size_t bytes)
{
    m_limit = bytes;
    admitWaiting();
}

bool PushBodyBudget::fits(std::size_t bytes) const
{
    // A body larger than the whole budget still gets its turn, alone.
    return m_used == 0 || bytes <= m_limit - std::min(m_used, m_limit);
}

bool PushBodyBudget::tryTake(std::size_t bytes)
{
    if (!m_waiters.empty() || !fits(bytes))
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
    return ticket;
}

void PushBodyBudget::cancel(std::uint64_t ticket)
{
    const auto it = std::find_if(m_waiters.begin(), m_waiters.end(),
                                 [ticket](const Waiter &waiter) { return waiter.ticket == ticket; });
    if (it == m_waiters.end())
        return;
    const bool first = it == m_waiters.begin();
    m_waiters.erase(it);
    if (first)
        admitWaiting(); // the next one may fit where this one did not
}

void PushBodyBudget::admitWaiting()
{
    while (!m_waiters.empty() && fits(m_waiters.front().bytes)) {
        Waiter waiter = std::move(m_waiters.front());
        m_waiters.pop_front();
        m_used += waiter.bytes;
        if (waiter.admitted)
            waiter.admitted();
    }
}

} // namespace quillpane
