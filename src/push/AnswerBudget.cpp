/*
 * Keeps the byte count behind AnswerBudget under one mutex. tryTake reserves room before an answer
 * is laid out, and give returns a reservation that went unused. hold swaps the reservation for the
 * text's real size and returns a shared text whose deleter gives that size back. Every path that
 * frees bytes, and setLimit when the limit grows, calls the room callback with the lock still
 * held.
 */
#include "push/AnswerBudget.h"

#include <algorithm>
#include <utility>

namespace quillpane {

std::size_t AnswerBudget::limit() const
{
    const std::lock_guard lock(m_mutex);
    return m_limit;
}

std::size_t AnswerBudget::used() const
{
    const std::lock_guard lock(m_mutex);
    return m_used;
}

void AnswerBudget::setLimit(std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    const bool grew = bytes > m_limit;
    m_limit = bytes;
    if (grew && m_onRoom)
        m_onRoom();
}

bool AnswerBudget::tryTake(std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    // The room left is clamped at zero, since hold can push used past the limit. When nothing is
    // used, any size is taken; for example, limit 100, used 0 and bytes 150 succeeds, so an answer
    // larger than the limit still goes alone.
    if (m_used > 0 && bytes > m_limit - std::min(m_used, m_limit))
        return false;
    m_used += bytes;
    return true;
}

void AnswerBudget::give(std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    giveLocked(bytes);
}

void AnswerBudget::giveLocked(std::size_t bytes)
{
    m_used -= std::min(bytes, m_used);
    if (m_onRoom)
        m_onRoom();
}

ResponseBody::Shared AnswerBudget::hold(std::string text, std::size_t taken)
{
    const std::size_t size = text.size();
    {
        const std::lock_guard lock(m_mutex);
        // The min keeps the unsigned subtraction from wrapping when taken exceeds what is counted.
        m_used = m_used - std::min(taken, m_used) + size;
        if (size < taken && m_onRoom)
            m_onRoom();
    }
    // The bytes go back once the text itself is gone.
    return ResponseBody::Shared(new std::string(std::move(text)),
                                [budget = shared_from_this(), size](const std::string *held) {
                                    delete held;
                                    budget->give(size);
                                });
}

void AnswerBudget::setOnRoom(std::function<void()> onRoom)
{
    const std::lock_guard lock(m_mutex);
    m_onRoom = std::move(onRoom);
}

} // namespace quillpane
