#pragma once

// The message the push transports answer a body that does not decode with: "Invalid JSON: "
// and the decoding failure's text (its place and problem).

#include <exception>
#include <string>

namespace quillpane {

std::string invalidJSONMessage(const std::exception &error);

} // namespace quillpane
