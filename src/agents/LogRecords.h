#pragma once

#include "agents/LogFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillpane {

// What a parser keeps of each log, under a number that stays the log's while it is listed.
// A log met again through a kept folder listing is known by the number left on its entry,
// so a refresh of thousands of logs builds no paths and looks none up.
template<typename T> class LogRecords
{
public:
    using Id = std::uint32_t;

    // Ahead of a listing: no record is listed yet.
    void beginListing()
    {
        for (const auto &record : m_records)
            if (record)
                record->listed = false;
    }

    // The record of `entry` in `folder`, now listed; `added` when it was made just now.
    std::pair<Id, bool> list(const LogFolder &folder, LogFolder::Entry &entry)
    {
        if (entry.tag < m_records.size() && m_records[entry.tag] && isAt(m_records[entry.tag]->path, folder, entry.name)) {
            m_records[entry.tag]->listed = true;
            return { entry.tag, false };
        }
        const auto [it, added] = m_byPath.try_emplace(folder.pathOf(entry.name), 0);
        if (added) {
            if (m_free.empty()) {
                it->second = static_cast<Id>(m_records.size());
                m_records.emplace_back();
            } else {
                it->second = m_free.back();
                m_free.pop_back();
            }
            m_records[it->second] = std::make_unique<Record>();
            m_records[it->second]->path = it->first;
        }
        entry.tag = it->second;
        m_records[it->second]->listed = true;
        return { it->second, added };
    }

    // Hands each record not listed since beginListing to `drop`, then forgets it.
    template<typename Drop> void sweep(Drop drop)
    {
        for (auto it = m_byPath.begin(); it != m_byPath.end();) {
            std::unique_ptr<Record> &record = m_records[it->second];
            if (record->listed) {
                ++it;
                continue;
            }
            drop(record->data);
            record.reset();
            m_free.push_back(it->second);
            it = m_byPath.erase(it);
        }
    }

    T &operator[](Id id) { return m_records[id]->data; }
    const T &operator[](Id id) const { return m_records[id]->data; }
    const std::string &path(Id id) const { return m_records[id]->path; }
    bool empty() const { return m_byPath.empty(); }
    std::size_t size() const { return m_byPath.size(); }

private:
    struct Record
    {
        std::string path;
        bool listed = false;
        T data;
    };

    static bool isAt(const std::string &path, const LogFolder &folder, const std::string &name)
    {
        const std::string &at = folder.path();
        return path.size() == at.size() + 1 + name.size() && path.starts_with(at) && path[at.size()] == '/' &&
               path.ends_with(name);
    }

    std::vector<std::unique_ptr<Record>> m_records;
    std::vector<Id> m_free;
    std::unordered_map<std::string, Id> m_byPath;
};

} // namespace quillpane
