/*
 * Locates, normalizes and checks the head of an HTTP/1.x request. findEnd and leadingEmptyLines
 * find the head's bounds in raw bytes, and withCRLF turns bare LF line ends into CRLF. read splits
 * lines on CRLF only, so a head ended by bare LF is one line to it. read checks the request line,
 * derives path and authority from the target, and scans the header fields; each failure sets
 * status and error through fail and returns at once.
 */
#include "push/HTTPRequestHead.h"

#include "model/Text.h"

#include <algorithm>
#include <array>

namespace quillpane {

namespace {

using text::equalsIgnoringCase;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// RFC 9110's tchar, as a table: every request's method and field names are checked byte by byte.
constexpr std::array<bool, 256> kTokenChars = [] {
    // Built at compile time: letters, digits and the listed marks are true, every other byte,
    // including all past ASCII, false.
    std::array<bool, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (const char mark : std::string_view("!#$%&'*+-.^_`|~"))
        table[static_cast<unsigned char>(mark)] = true;
    return table;
}();

// A method or field name: one or more tchar.
bool isToken(std::string_view s)
{
    return !s.empty() &&
        std::all_of(s.begin(), s.end(), [](char c) { return kTokenChars[static_cast<unsigned char>(c)]; });
}

// NUL or a CR inside a field line (find_first_of would call memchr once per byte).
bool hasNulOrCR(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return c == '\0' || c == '\r'; });
}

// No space and no control character (bytes past ASCII are left to the UTF-8 check).
bool isVisible(std::string_view s)
{
    // Bytes past ASCII pass here.
    return std::all_of(s.begin(), s.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7f;
    });
}

// The request line's parts, separated by runs of spaces; counts up to four.
struct RequestLine
{
    std::string_view parts[3];
    int count = 0;
};

// Runs of spaces give no empty parts: "GET  /a HTTP/1.1" yields three parts. Counting goes on to
// four, so "GET / HTTP/1.1 x" counts 4 and read, which wants exactly three, rejects it.
RequestLine splitRequestLine(std::string_view line)
{
    RequestLine out;
    std::size_t start = 0;
    while (start < line.size() && out.count < 4) {
        auto end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start) {
            if (out.count < 3)
                out.parts[out.count] = line.substr(start, end - start);
            ++out.count;
        }
        start = end + 1;
    }
    return out;
}

// "HTTP/" major "." minor, with a few digits each; nothing when the text is not that.
std::optional<std::pair<int, int>> httpVersion(std::string_view s)
{
    // "HTTP/1.1" gives (1, 1) and "HTTP/10.0" gives (10, 0), which read answers 505; "HTTP/1" has
    // no dot and gives nothing. At most three digits each keeps the value well inside int.
    constexpr std::string_view name = "HTTP/";
    if (s.substr(0, name.size()) != name)
        return std::nullopt;
    s.remove_prefix(name.size());
    const auto number = [&s]() -> std::optional<int> {
        std::size_t digits = 0;
        while (digits < s.size() && isDigit(s[digits]))
            ++digits;
        if (digits == 0 || digits > 3)
            return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < digits; ++i)
            value = value * 10 + (s[i] - '0');
        s.remove_prefix(digits);
        return value;
    };
    const auto major = number();
    if (!major || s.empty() || s.front() != '.')
        return std::nullopt;
    s.remove_prefix(1);
    const auto minor = number();
    if (!minor || !s.empty())
        return std::nullopt;
    return std::pair { *major, *minor };
}

} // namespace

// Looks from from for a line end followed by an empty line. For "A\r\n\r\nB" the LF is found at 2
// and followed by CRLF, so the head is 1 byte and the body starts at 5; a CR before that first LF
// is left out of the head.
std::optional<HTTPRequestHead::End> HTTPRequestHead::findEnd(std::string_view bytes, std::size_t from)
{
    for (std::size_t lf = bytes.find('\n', from); lf != std::string_view::npos;
         lf = bytes.find('\n', lf + 1)) {
        std::size_t bodyStart = 0;
        if (lf + 1 < bytes.size() && bytes[lf + 1] == '\n')
            bodyStart = lf + 2;
        else if (lf + 2 < bytes.size() && bytes[lf + 1] == '\r' && bytes[lf + 2] == '\n')
            bodyStart = lf + 3;
        else
            continue;
        const std::size_t headBytes = lf > 0 && bytes[lf - 1] == '\r' ? lf - 1 : lf;
        return End { headBytes, bodyStart };
    }
    return std::nullopt;
}

// Counts the bytes of empty lines before the request line: "\r\n\nGET" gives 3.
std::size_t HTTPRequestHead::leadingEmptyLines(std::string_view bytes)
{
    std::size_t at = 0;
    for (;;) {
        if (at < bytes.size() && bytes[at] == '\n')
            at += 1;
        else if (at + 1 < bytes.size() && bytes[at] == '\r' && bytes[at + 1] == '\n')
            at += 2;
        else
            return at;
    }
}

// "a\nb\r\nc" becomes "a\r\nb\r\nc"; an LF that already has its CR is copied unchanged.
std::string HTTPRequestHead::withCRLF(std::string_view head)
{
    std::string out;
    out.reserve(head.size() + 64);
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r'))
            out += '\r';
        out += head[i];
    }
    return out;
}

HTTPRequestHead &HTTPRequestHead::fail(int code, std::string_view text)
{
    status = code;
    error = text;
    return *this;
}

HTTPRequestHead HTTPRequestHead::read(std::string_view head)
{
    HTTPRequestHead out;
    // With no CRLF the whole head is the request line, and the field loop below never runs.
    const std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
    const RequestLine line = splitRequestLine(head.substr(0, lineEnd));
    if (line.count < 2)
        return out.fail(400, "Invalid request");
    const auto malformedLine = "Invalid request: malformed request line";
    // A version is parsed only when there are exactly three parts; otherwise the line is
    // malformed.
    const auto version = line.count == 3 ? httpVersion(line.parts[2]) : std::nullopt;
    if (!version || !isToken(line.parts[0]) || !isVisible(line.parts[1]))
        return out.fail(400, malformedLine);
    // Only the major number is checked; the minor one only decides below whether Host is required.
    if (version->first != 1)
        return out.fail(505, "HTTP version not supported");
    out.method = line.parts[0];
    out.target = line.parts[1];

    // The target's forms: origin ("/path?query"), absolute ("http://host:port/path"), and
    // the rest ("*", "host:port"), which no route has.
    std::optional<std::string_view> targetAuthority;
    const std::string_view target = out.target;
    const std::size_t schemeEnd = target.find("://");
    // The target has at least one byte, since empty parts are skipped. "/a?b" gives path "/a".
    if (target.front() == '/') {
        out.path = target.substr(0, target.find('?'));
    } else if (schemeEnd != std::string_view::npos && schemeEnd > 0 && isAlpha(target.front())) {
        if (!equalsIgnoringCase(target.substr(0, schemeEnd), "http"))
            return out.fail(400, malformedLine);
        const std::string_view rest = target.substr(schemeEnd + 3);
        const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
        if (authorityEnd == 0)
            return out.fail(400, malformedLine);
        targetAuthority = rest.substr(0, authorityEnd);
        const std::string_view path = rest.substr(authorityEnd);
        out.path =
            path.empty() || path.front() != '/' ? std::string_view("/") : path.substr(0, path.find('?'));
    } else {
        // Stored as sent: a target of "*" is its own path.
        out.path = target;
    }

    int hosts = 0;
    int codings = 0;
    bool length = false;
    std::optional<std::string_view> host;
    std::string_view fields = lineEnd < head.size() ? head.substr(lineEnd + 2) : std::string_view();
    while (lineEnd < head.size()) {
        const std::size_t end = std::min(fields.find("\r\n"), fields.size());
        const std::string_view field = fields.substr(0, end);
        // An obsolete folded line starts with a space or tab and is refused.
        if (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
            return out.fail(400, "Invalid request: folded header field");
        if (hasNulOrCR(field))
            return out.fail(400, "Invalid request: control character in a header field");
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos)
            return out.fail(400, "Invalid request: header field without a colon");
        const std::string_view name = field.substr(0, colon);
        // Whitespace before the colon is refused even though the name check would also fail, so
        // the reply says why.
        if (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            return out.fail(400, "Invalid request: whitespace before a header field's colon");
        if (!isToken(name))
            return out.fail(400, "Invalid request: malformed header field name");
        if (equalsIgnoringCase(name, "host")) {
            ++hosts;
            // Only the last Host value is kept, but more than one Host is refused below.
            host = text::trimBlanks(field.substr(colon + 1));
        } else if (equalsIgnoringCase(name, "content-length")) {
            length = true;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            ++codings;
        }
        // The last field line has no CRLF after it.
        if (end == fields.size())
            break;
        fields.remove_prefix(end + 2);
    }
    if (hosts > 1)
        return out.fail(400, "Invalid request: more than one Host header");
    // HTTP/1.0 knew no Host field.
    if (hosts == 0 && version->second >= 1)
        return out.fail(400, "Invalid request: missing Host header");
    // Either field could frame the body; a client that sends both cannot be trusted with either.
    if (codings > 0 && length)
        return out.fail(400, "Invalid request: both Content-Length and Transfer-Encoding");
    if (codings > 1)
        return out.fail(400, "Invalid request: more than one Transfer-Encoding header");
    // An authority in an absolute target takes precedence over the Host field.
    out.authority = targetAuthority ? targetAuthority : host;
    return out;
}

} // namespace quillpane
