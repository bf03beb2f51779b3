#pragma once

// Standard Base64 (RFC 4648 alphabet, "=" padding), as bytes fields are coded in JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::base64 {

std::string encode(const std::vector<std::uint8_t> &bytes);
std::string encode(std::string_view bytes);
// nullopt unless the text is padded standard Base64 without whitespace.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace quillpane::base64
