#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// Whether all of a rule's conditions must hold, or any one of them.
enum class ConditionMode { all, any };

std::string_view rawValue(ConditionMode value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<ConditionMode> conditionModeFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<ConditionMode> &allConditionModes();

// JSON: the raw value as a string; any other text, or a non-string, fails the read.
Json toJson(ConditionMode value);
ConditionMode conditionModeFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
