#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane::iso8601 {

// "2024-03-05T07:08:09Z": UTC, whole seconds (a fraction is dropped).
std::string format(std::chrono::system_clock::time_point when);

// Reads the internet date-time form "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a "+HH:MM" /
// "-HH:MM" offset, with no fraction of a second. nullopt for anything else, including
// out-of-range fields such as a 31st of April.
std::optional<std::chrono::system_clock::time_point> parse(std::string_view text);

} // namespace quillpane::iso8601
