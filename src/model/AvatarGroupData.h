#pragma once

#include "model/AvatarUser.h"
#include "model/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of an avatar group value. Absent counts and flags stay absent; the views
// choose their meaning ("size" is understood as "small", "medium" or "large").
struct AvatarGroupData
{
    std::vector<AvatarUser> users;
    std::optional<std::int64_t> maxDisplay;
    std::optional<bool> showNames;
    std::optional<bool> showPresence;
    std::optional<std::string> size;

    static AvatarGroupData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
