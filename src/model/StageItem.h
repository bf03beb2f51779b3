#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// One stage of a process. `status` is a free word kept exactly as received; StageStatus.h
// classifies it.
struct StageItem
{
    std::string name;
    std::string status;
    std::optional<std::string> label;
    std::optional<std::string> icon;
    std::optional<std::string> color;

    std::string id() const { return name; }

    static StageItem fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
