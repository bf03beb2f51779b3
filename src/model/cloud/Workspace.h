#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// One cloud workspace, identified by its id.
struct Workspace
{
    std::string id;
    std::string name;
    std::optional<std::string> description;
    bool isDefault = false; // "is_default"; absent or null reads as false, always written

    static Workspace fromJson(const Json &value, const std::string &path = {});

    bool operator==(const Workspace &) const = default;
};

Json toJson(const Workspace &workspace);

} // namespace quillpane
