#pragma once

// Hash combining for records whose equality covers all fields. Included from .cpp files only.

#include <cstddef>
#include <functional>
#include <optional>

namespace quillpane::recordhash {

inline void combine(std::size_t &seed, std::size_t h)
{
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template<typename T> void add(std::size_t &seed, const T &value)
{
    combine(seed, std::hash<T> {}(value));
}

// Absent and present hash apart, so only absent matches absent.
template<typename T> void add(std::size_t &seed, const std::optional<T> &value)
{
    combine(seed, value ? 1 : 0);
    if (value)
        add(seed, *value);
}

} // namespace quillpane::recordhash
