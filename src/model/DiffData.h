#pragma once

#include "model/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

// Counts of added and removed lines that an item shows as "+" and "-" figures, each in its
// own colour when one is given.
struct DiffData
{
    std::int64_t additions = 0;
    std::int64_t deletions = 0;
    std::optional<std::string> additionColor;
    std::optional<std::string> deletionColor;

    // Both counts are required integers; DecodeError otherwise.
    static DiffData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;

    bool operator==(const DiffData &) const = default;
};

} // namespace quillpane
