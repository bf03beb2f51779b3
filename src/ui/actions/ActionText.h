#pragma once

// Card-data text as the action views show it: bounded in size, and always plain (an "&" in a
// button title is a character, not a mnemonic; a tooltip is escaped, as Qt would take it for
// rich text).

#include <QString>

#include <string_view>

namespace quillpane::actionText {

QString plain(std::string_view text);
QString buttonTitle(std::string_view text);
QString tooltip(std::string_view text);

} // namespace quillpane::actionText
