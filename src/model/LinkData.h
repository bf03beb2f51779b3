#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The payload of a link value; `url` is carried as text, not validated.
struct LinkData
{
    std::string url;
    std::optional<std::string> label;

    static LinkData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
