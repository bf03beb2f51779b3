#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// The level of a status value.
enum class StatusLevel { success, warning, error, info, pending, unknown };

std::string_view rawValue(StatusLevel level);
// Exact, case-sensitive match of a raw value; anything else gives nullopt.
std::optional<StatusLevel> statusLevelFromRawValue(std::string_view text);
// The level that free status words imply ("healthy" -> success, "in progress" -> pending).
// Keywords are found anywhere in the lower-cased text, even inside longer words, and the
// success group is tested first: "inactive", "unhealthy" and "broken" (it holds "ok") are
// successes. Never fails.
StatusLevel statusLevelFromKeyword(std::string_view text);

// JSON: the raw value as a string, read exactly (no keyword tolerance).
Json toJson(StatusLevel level);
StatusLevel statusLevelFromJson(const Json &json, const std::string &path = {});

} // namespace quillpane
