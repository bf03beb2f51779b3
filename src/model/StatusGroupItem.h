#pragma once

#include "model/JsonFwd.h"
#include "model/ServiceStatus.h"

#include <optional>
#include <string>

namespace quillpane {

// One service of a status group.
struct StatusGroupItem
{
    std::string label;
    // Read tolerantly: an exact raw value, else the keyword rule, else unknown; never fails.
    ServiceStatus status = ServiceStatus::unknown;
    std::optional<std::string> message;
    std::optional<std::string> url;

    std::string id() const { return label; }

    static StatusGroupItem fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
