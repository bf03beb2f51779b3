#pragma once

#include "push/AgentSession.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace quillpane {

// The live sessions of one coding agent, in memory only. Hook requests may be handled at
// the same time, so every operation holds the store's lock; no operation calls out while
// holding it except `change`, whose callback must not touch the store.
template<typename Session> class AgentSessionStore
{
    static_assert(std::is_base_of_v<AgentSession, Session>, "a store keeps agent sessions");

public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Change = std::function<void(std::optional<Session> &)>;

    // A session not updated for this long is dropped by the next request to its route.
    static constexpr std::chrono::seconds kExpiry { 1800 };

    AgentSessionStore() = default;
    AgentSessionStore(const AgentSessionStore &) = delete;
    AgentSessionStore &operator=(const AgentSessionStore &) = delete;

    // Keeps exactly the sessions updated strictly later than `now` minus the expiry.
    void pruneStaleSessions(TimePoint now)
    {
        const TimePoint cutoff = now - kExpiry;
        std::lock_guard lock(m_lock);
        std::erase_if(m_sessions,
                      [cutoff](const auto &entry) { return !(entry.second.lastUpdated > cutoff); });
    }

    std::optional<Session> session(const std::string &sessionId) const
    {
        std::lock_guard lock(m_lock);
        const auto it = m_sessions.find(sessionId);
        if (it == m_sessions.end())
            return std::nullopt;
        return it->second;
    }

    void upsert(const Session &session)
    {
        std::lock_guard lock(m_lock);
        m_sessions.insert_or_assign(session.sessionId, session);
    }

    void remove(const std::string &sessionId)
    {
        std::lock_guard lock(m_lock);
        m_sessions.erase(sessionId);
    }

    // A copy of every session, in no defined order.
    std::vector<Session> allSessions() const
    {
        std::lock_guard lock(m_lock);
        std::vector<Session> out;
        out.reserve(m_sessions.size());
        for (const auto &entry : m_sessions)
            out.push_back(entry.second);
        return out;
    }

    // Reads, changes and writes back one session under a single hold of the lock, so two
    // events for the same session cannot lose one another's change. The callback gets the
    // stored record (nullopt when absent); leaving nullopt removes it, a value upserts it
    // under the given identifier.
    void change(const std::string &sessionId, const Change &apply)
    {
        std::lock_guard lock(m_lock);
        std::optional<Session> current;
        if (const auto it = m_sessions.find(sessionId); it != m_sessions.end())
            current = it->second;
        apply(current);
        if (current) {
            current->sessionId = sessionId;
            m_sessions.insert_or_assign(sessionId, std::move(*current));
        } else {
            m_sessions.erase(sessionId);
        }
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, Session> m_sessions;
};

} // namespace quillpane
