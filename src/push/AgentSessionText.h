#pragma once

// The short texts of the agent session cards: what a tool call did, and how long ago
// something happened. Pure functions, callable from any thread.

#include "model/JsonFwd.h"

#include <chrono>
#include <string>
#include <string_view>

namespace quillpane {

// The last component of a path, trailing slashes ignored ("/a/b/" gives "b", "/" stays "/").
std::string lastPathComponent(std::string_view path);

// A Claude Code tool call, from its tool name and its input object (any other JSON value
// counts as an empty input).
std::string describeToolActivity(const std::string &toolName, const Json &toolInput);
// A Gemini CLI tool call, likewise.
std::string describeGeminiToolActivity(const std::string &toolName, const Json &toolInput);

// "just now", "12s ago", "3m ago" or "5h ago": whole seconds from `timestamp` to `now`,
// truncated toward zero (a future timestamp reads "just now").
std::string relativeTimeText(std::chrono::system_clock::time_point timestamp,
                             std::chrono::system_clock::time_point now);

} // namespace quillpane
