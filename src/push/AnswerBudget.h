#pragma once

// The one bound on answers laid out and waiting to be sent: the bytes of each large answer from
// the moment its layout may begin until its last holder has sent or dropped it, a text that many
// answers share counted once. An answer is laid out only when it fits in the room left (one
// larger than the whole bound goes alone), so clients that ask and never read cannot make the
// program hold more than the bound. Any thread; held by a shared_ptr, since a text it counts may
// outlive whoever made it.

#include "push/ResponseBody.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quillpane {

class AnswerBudget : public std::enable_shared_from_this<AnswerBudget>
{
public:
    static constexpr std::size_t kDefaultBytes = 64 * 1024 * 1024;

    explicit AnswerBudget(std::size_t limit = kDefaultBytes)
        : m_limit(limit)
    {
    }

    std::size_t limit() const;
    // Bytes taken now: texts held and layouts under way.
    std::size_t used() const;
    void setLimit(std::size_t bytes);

    // Takes `bytes` for an answer about to be laid out when they fit in the room left, or when
    // nothing is held.
    bool tryTake(std::size_t bytes);
    // Gives back bytes taken for an answer that was not laid out.
    void give(std::size_t bytes);
    // The laid-out text, counted from now by its own size instead of the `taken` bytes, until
    // its last holder lets it go.
    ResponseBody::Shared hold(std::string text, std::size_t taken);

    // Called whenever bytes are given back (or the limit grows), on the thread that gave them,
    // with the budget's lock held: it must only schedule work elsewhere, never call into the
    // budget. An empty one stops the calls.
    void setOnRoom(std::function<void()> onRoom);

private:
    void giveLocked(std::size_t bytes);

    mutable std::mutex m_mutex;
    std::size_t m_limit;
    std::size_t m_used = 0;
    std::function<void()> m_onRoom;
};

} // namespace quillpane
