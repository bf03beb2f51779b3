#pragma once

// The byte layout of every answer of the loopback HTTP server.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillpane {

struct PushResponse;

class HTTPResponseWriter
{
public:
    // "OK", "Bad Request", "Forbidden", "Not Found", "Service Unavailable"; "Unknown" otherwise.
    static std::string_view reasonPhrase(int status);

    // Status line, Content-Type, Content-Length, "Connection: close", the CORS header
    // naming the loopback origin of `port`, a blank line and the body.
    static std::string build(int status, std::string_view body, std::string_view contentType,
                             std::uint16_t port);

    // Compact JSON of the response; "{}" when it cannot be encoded.
    static std::string pushResponseBody(const PushResponse &response);
};

} // namespace quillpane
