#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane::iso8601 {

// "2024-03-05T07:08:09Z": UTC, whole seconds (a fraction is dropped).
std::string format(std::chrono::system_clock::time_point when);

// Whether a fraction of a second (".", then one or more digits, after the seconds) is
// refused, taken when present, or demanded.
enum class Fraction { Refused, Optional, Required };

// Reads the internet date-time form "YYYY-MM-DDTHH:MM:SS", a fraction as `fraction` allows,
// then "Z" or a "+HH:MM" / "-HH:MM" offset. nullopt for anything else, including out-of-range
// fields such as a 31st of April, and for an instant the clock cannot hold (before
// 1677-09-21T00:12:44Z or after its last nanosecond in 2262). Fraction digits past the clock's
// resolution are dropped.
std::optional<std::chrono::system_clock::time_point> parse(std::string_view text,
                                                           Fraction fraction = Fraction::Refused);

} // namespace quillpane::iso8601
