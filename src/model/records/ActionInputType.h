#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// Kind of control of an action's form field.
enum class ActionInputType { text, textarea, select, radio, checkbox };

std::string_view rawValue(ActionInputType type);
std::optional<ActionInputType> actionInputTypeFromRawValue(std::string_view text);
ActionInputType actionInputTypeFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
