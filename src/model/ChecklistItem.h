#pragma once

#include "model/JsonFwd.h"

#include <cstddef>
#include <functional>
#include <string>

namespace quillpane {

// One row of a checklist value.
struct ChecklistItem
{
    std::string text;
    bool completed = false;

    // The row's text; two rows with the same text share it.
    std::string id() const { return text; }

    bool operator==(const ChecklistItem &) const = default;

    static ChecklistItem fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane

// Hashes the text, then the flag.
template<> struct std::hash<quillpane::ChecklistItem>
{
    std::size_t operator()(const quillpane::ChecklistItem &item) const noexcept
    {
        std::size_t h = std::hash<std::string> {}(item.text);
        return h ^ (std::hash<bool> {}(item.completed) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};
