#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// How a watched file is read.
enum class FileWatchParsingMode { raw, jsonPath, items, markdown };

std::string_view rawValue(FileWatchParsingMode value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<FileWatchParsingMode> fileWatchParsingModeFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<FileWatchParsingMode> &allFileWatchParsingModes();

// JSON: the raw value as a string; any other text, or a non-string, fails the read.
Json toJson(FileWatchParsingMode value);
FileWatchParsingMode fileWatchParsingModeFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
