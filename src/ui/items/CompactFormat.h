#pragma once

// The tile's short number texts: "1.2K", "2.5M", "$1.5K", "25%". At most one decimal, no
// grouping, no step above millions; printf-style, so the process locale never shows.

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

std::string formatCompactInt(std::int64_t value);
std::string formatCompactDouble(double value);
// Reads only "currency[:CODE[:cents]]", "percent" and "percent:decimal"; anything else is
// the plain compact form.
std::string formatCompactValue(double value, const std::optional<std::string> &format);

} // namespace quillpane
