#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// Button style of a card action. `default_` is the case whose text is "default".
enum class ActionStyle { default_, primary, destructive };

std::string_view rawValue(ActionStyle style);
std::optional<ActionStyle> actionStyleFromRawValue(std::string_view text);
// Fails on a non-string or a text that names no case.
ActionStyle actionStyleFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
