#pragma once

// One parsed HTTP request as the route table sees it.

#include <optional>
#include <string>

namespace quillpane {

struct HTTPRequest
{
    std::string method;
    std::string path; // exactly as sent, query string included
    // Absent when nothing followed the head or those bytes are not valid UTF-8.
    std::optional<std::string> body;

    bool operator==(const HTTPRequest &) const = default;
};

} // namespace quillpane
