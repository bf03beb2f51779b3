#pragma once

// The status bar's own colour texts: "#abc", "#AABBCC" or one of a few colour names.

#include <QColor>

#include <optional>
#include <string>

namespace quillpane {

// Absent, empty, unknown or malformed text gives no colour. Names are matched lower-cased
// after trimming spaces and tabs; "cyan" is the system teal.
std::optional<QColor> nsColorFromString(const std::optional<std::string> &text);

// "#RRGGBB" in upper case from the colour's sRGB components (each * 255, truncated).
std::optional<std::string> hexStringFromNSColor(const std::optional<QColor> &color);

// The colours the status item draws with where a text gives none.
namespace statusBarColors {
QColor systemOrange();
} // namespace statusBarColors

} // namespace quillpane
