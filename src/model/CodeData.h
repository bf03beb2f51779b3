#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The payload of a code value: source text (line breaks included) and its language name.
struct CodeData
{
    std::string source;
    std::optional<std::string> language;

    static CodeData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
