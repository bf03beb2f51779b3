#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The sender or receiver badge of a log line (also a pipeline task's assignee).
struct LogAvatar
{
    std::string identifier; // JSON key "id"
    std::optional<std::string> color;
    std::optional<std::string> avatar;

    std::string id() const { return identifier; }

    static LogAvatar fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
