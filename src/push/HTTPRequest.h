#pragma once

// One parsed HTTP request as the route table sees it.

#include <optional>
#include <string>

namespace quillpane {

struct HTTPRequest
{
    std::string method;
    // The target's path, as sent: without its query, and for a target in absolute form
    // ("http://host:port/path") without scheme and authority.
    std::string path;
    // Absent when nothing followed the head or those bytes are not valid UTF-8.
    std::optional<std::string> body;

    bool operator==(const HTTPRequest &) const = default;
};

} // namespace quillpane
