#pragma once

// The colour and symbol of a status value, shared by the item row and the grid cell so the
// two never disagree. A value that is not a status reads as an informational "Unknown".

#include "model/CardValue.h"
#include "ui/style/CardColors.h"

#include <string>
#include <string_view>

namespace quillpane {

// "green", "orange", "red", "blue" or "gray"; "blue" for a value that is not a status.
std::string_view statusColorName(const CardValue &value);
// The colour of statusColorName, gray should the table ever name no colour.
AdaptiveColor statusColor(const CardValue &value);
// "checkmark.circle.fill", "exclamationmark.triangle.fill", … ; "text.bubble.fill" for a
// value that is not a status.
std::string_view statusSymbolName(const CardValue &value);
// The status label, or "Unknown" for a value that is not a status.
std::string statusText(const CardValue &value);

} // namespace quillpane
