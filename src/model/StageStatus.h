#pragma once

#include <string>
#include <string_view>

namespace quillpane {

// Classification of a stage's free status word (whole lower-cased text, no trimming).
// Unknown words, and near misses such as "complete" or "in progress", read as pending.

// "gray", "blue", "green", "red" or "orange"; "green" marks a finished stage.
std::string stageStatusColorName(std::string_view status);
// A symbol name such as "checkmark.circle.fill".
std::string stageStatusSymbolName(std::string_view status);
// True for the words of a stage in progress ("running", "in_progress", "active", "current").
bool isActiveStatusKeyword(std::string_view status);

} // namespace quillpane
