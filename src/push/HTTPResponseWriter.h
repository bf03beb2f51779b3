#pragma once

// The byte layout of every answer of the loopback HTTP server.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillpane {

struct PushResponse;

class HTTPResponseWriter
{
public:
    // The standard phrase of every status the server sends; "Unknown" for any other.
    static std::string_view reasonPhrase(int status);

    // Status line, Content-Type, Content-Length, "Connection: close", the CORS header
    // naming the loopback origin of `port`, `extraHeaders` (whole lines, each ending in
    // CR LF), a blank line and the body.
    static std::string build(int status, std::string_view body, std::string_view contentType,
                             std::uint16_t port, std::string_view extraHeaders = {});
    // What build() puts before a body of `bodySize` bytes.
    static std::string head(int status, std::size_t bodySize, std::string_view contentType, std::uint16_t port,
                            std::string_view extraHeaders = {});

    // Compact JSON of the response; "{}" when it cannot be encoded.
    static std::string pushResponseBody(const PushResponse &response);
};

} // namespace quillpane
