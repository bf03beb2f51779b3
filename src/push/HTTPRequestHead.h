#pragma once

// The head of one HTTP/1.1 request (request line and header fields) read by the message
// syntax of RFC 9112, before anything in it is trusted: where it ends, what the route sees
// of its target, and whether it is well formed at all. Pure, on plain bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

class HTTPRequestHead
{
public:
    // Where a head ends: `headBytes` before its empty line, the body from `bodyStart`.
    struct End
    {
        std::size_t headBytes = 0;
        std::size_t bodyStart = 0;
    };
    // The first empty line of `bytes`, looked for from `from` on. A line ends with LF, a CR
    // before it included: a client may end its lines with a bare LF.
    static std::optional<End> findEnd(std::string_view bytes, std::size_t from = 0);
    // Bytes at the start of `bytes` that are whole empty lines, which may come before a request line.
    static std::size_t leadingEmptyLines(std::string_view bytes);
    // `head` with every line ending in CR LF (a bare LF gains its CR; a bare CR stays).
    static std::string withCRLF(std::string_view head);

    // Reads a head whose lines end in CR LF. Views point into `head`.
    static HTTPRequestHead read(std::string_view head);

    // 0 when the head is well formed; else the status to answer (400, or 505 for a version
    // other than HTTP/1.x) and its text.
    int status = 0;
    std::string_view error;

    std::string_view method;
    std::string_view target; // as sent
    // What routes match: an origin-form target without its query; an absolute-form one's
    // path ("/" when it has none). Any other form stays as sent.
    std::string_view path;
    // Whose server the client means: an absolute-form target's authority (its Host field
    // is then ignored), else the Host field's value; nothing when neither is there.
    std::optional<std::string_view> authority;

private:
    HTTPRequestHead &fail(int code, std::string_view text);
};

} // namespace quillpane
