#pragma once

// The identifiers of the push cards, readable from any thread: the HTTP server's thread
// decides from it whether a push can be taken at once, without a turn of the main thread.
// The card store's thread replaces it whole whenever the cards change.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillpane {

class PushCardIndex
{
public:
    void assign(std::vector<std::string> identifiers)
    {
        auto snapshot = std::make_shared<Snapshot>();
        snapshot->set.insert(identifiers.begin(), identifiers.end());
        snapshot->ordered = std::move(identifiers);
        const std::lock_guard lock(m_mutex);
        m_snapshot = std::move(snapshot);
    }

    bool contains(const std::string &identifier) const
    {
        const auto snapshot = current();
        return snapshot && snapshot->set.count(identifier) > 0;
    }

    // In card order, duplicates kept.
    std::vector<std::string> identifiers() const
    {
        const auto snapshot = current();
        return snapshot ? snapshot->ordered : std::vector<std::string> {};
    }

private:
    struct Snapshot
    {
        std::vector<std::string> ordered;
        std::unordered_set<std::string> set;
    };

    std::shared_ptr<const Snapshot> current() const
    {
        const std::lock_guard lock(m_mutex);
        return m_snapshot;
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const Snapshot> m_snapshot;
};

} // namespace quillpane
