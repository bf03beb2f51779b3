#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// The value a rule condition tests.
enum class ConditionSource { rawResponse, extractedValue, httpStatus, itemValue };

std::string_view rawValue(ConditionSource value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<ConditionSource> conditionSourceFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<ConditionSource> &allConditionSources();

// JSON: the raw value as a string; any other text, or a non-string, fails the read.
Json toJson(ConditionSource value);
ConditionSource conditionSourceFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
