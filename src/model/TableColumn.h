#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// One column of a table value. `align` is understood by the views as "left", "center"
// or "right"; `width` is carried as text.
struct TableColumn
{
    std::string key;
    std::optional<std::string> label;
    std::optional<std::string> align;
    std::optional<std::string> width;

    std::string id() const { return key; }

    static TableColumn fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
