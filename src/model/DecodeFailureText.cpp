/*
 * Turns a decoding exception into user text: its message as it stands, except that a leading
 * "invalid JSON: " is cut off, and after it a bracketed parser tag.
 */
#include "model/DecodeFailureText.h"

#include <string_view>

namespace quillpane {

std::string decodeFailureText(const std::exception &error)
{
    std::string_view description = error.what();
    constexpr std::string_view modulePrefix = "invalid JSON: ";
    if (description.substr(0, modulePrefix.size()) == modulePrefix) {
        description.remove_prefix(modulePrefix.size());
        // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
        if (description.substr(0, 16) == "[json.exception.") {
            // Without a closing "] " the tag stays in the text.
            const auto end = description.find("] ");
            if (end != std::string_view::npos)
                description.remove_prefix(end + 2);
        }
    }
    return std::string(description);
}

} // namespace quillpane
