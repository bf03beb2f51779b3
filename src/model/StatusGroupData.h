#pragma once

#include "model/JsonFwd.h"
#include "model/StatusGroupItem.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of a status group value.
struct StatusGroupData
{
    std::vector<StatusGroupItem> services;
    std::optional<bool> showLabels;
    std::optional<bool> compact;

    static StatusGroupData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
