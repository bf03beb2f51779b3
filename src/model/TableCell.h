#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// One cell of a table row.
struct TableCell
{
    std::string value;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::optional<bool> badge;

    static TableCell fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
