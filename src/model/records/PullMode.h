#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// Where a pull card's data comes from.
enum class PullMode { http, file, script };

std::string_view rawValue(PullMode value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<PullMode> pullModeFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<PullMode> &allPullModes();

// JSON: the raw value as a string; any other text, or a non-string, fails the read.
Json toJson(PullMode value);
PullMode pullModeFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
