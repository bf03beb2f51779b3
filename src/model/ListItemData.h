#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// One row of a list value.
struct ListItemData
{
    std::string text;
    std::optional<std::string> subtitle;
    std::optional<std::string> icon;
    std::optional<std::string> color;
    // Read from "url", or from "link" when "url" is missing or null; written as "url" only.
    std::optional<std::string> url;

    // The row's text; derived, never coded.
    std::string id() const { return text; }

    static ListItemData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
