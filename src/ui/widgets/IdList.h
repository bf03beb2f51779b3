#pragma once

// The editors' lists (headers, extractions, rules, conditions) find their entries by id on
// every read and write, never by position, so a row keeps editing its own entry while others
// come and go. An id that is gone reads as a placeholder, and a write to it is dropped.

#include "model/Uuid.h"

#include <algorithm>
#include <vector>

namespace quillpane::idList {

template<typename T> void append(std::vector<T> &list, T entry)
{
    list.push_back(std::move(entry));
}

// False when no entry has the id.
template<typename T> bool remove(std::vector<T> &list, const Uuid &id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&id](const T &e) { return e.id == id; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// The entry with the id, or a default entry carrying that id.
template<typename T> T read(const std::vector<T> &list, const Uuid &id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&id](const T &e) { return e.id == id; });
    if (it != list.end())
        return *it;
    T placeholder {};
    placeholder.id = id;
    return placeholder;
}

// Puts `entry` in the place of the entry with its id; false (and nothing written) when that
// entry is gone.
template<typename T> bool replace(std::vector<T> &list, const T &entry)
{
    const auto it = std::find_if(list.begin(), list.end(), [&entry](const T &e) { return e.id == entry.id; });
    if (it == list.end())
        return false;
    *it = entry;
    return true;
}

} // namespace quillpane::idList
