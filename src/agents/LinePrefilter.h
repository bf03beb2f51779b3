#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace quillpane::logline {

// Whether any of the needles (two bytes or more each) occurs in `text`: the prefilter that
// spares most log lines the parser, so it looks for all of them in one pass, many places at a
// time. More than kMaxNeedles needles are looked for one by one.
inline constexpr std::size_t kMaxNeedles = 4;
bool containsAny(std::string_view text, std::initializer_list<std::string_view> needles);

} // namespace quillpane::logline
