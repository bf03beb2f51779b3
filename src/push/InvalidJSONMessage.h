#pragma once

// The message the push transports answer a body that does not decode with: "Invalid JSON: "
// and the decoder's own description, without the json module's own prefix or the parser's
// exception tag.

#include <exception>
#include <string>

namespace quillpane {

std::string invalidJSONMessage(const std::exception &error);

} // namespace quillpane
