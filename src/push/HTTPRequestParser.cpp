#include "push/HTTPRequestParser.h"

#include "model/Text.h"
#include "model/records/PushResponse.h"
#include "push/HTTPResponseWriter.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace quillpane {

namespace {

constexpr std::string_view kTerminator = "\r\n\r\n";

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool startsWithIgnoringCase(std::string_view s, std::string_view lowerPrefix)
{
    return s.size() >= lowerPrefix.size() && equalsIgnoringCase(s.substr(0, lowerPrefix.size()), lowerPrefix);
}

std::vector<std::string_view> splitLines(std::string_view head)
{
    std::vector<std::string_view> lines;
    for (;;) {
        const auto pos = head.find("\r\n");
        if (pos == std::string_view::npos) {
            lines.push_back(head);
            return lines;
        }
        lines.push_back(head.substr(0, pos));
        head.remove_prefix(pos + 2);
    }
}

// Runs of spaces separate parts; empty parts are dropped, so "GET " has one part.
std::vector<std::string_view> splitAtSpaces(std::string_view line)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= line.size()) {
        auto end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Decimal digits and nothing else (no sign); nullopt on overflow.
std::optional<std::int64_t> parseDigits(std::string_view s)
{
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

bool hostAllowed(std::string_view value, std::uint16_t port)
{
    const std::string p = std::to_string(port);
    return equalsIgnoringCase(value, "127.0.0.1:" + p) || equalsIgnoringCase(value, "localhost:" + p) ||
        equalsIgnoringCase(value, "[::1]:" + p);
}

bool originAllowed(std::string_view value, std::uint16_t port)
{
    const std::string p = std::to_string(port);
    return equalsIgnoringCase(value, "http://127.0.0.1:" + p) ||
        equalsIgnoringCase(value, "http://localhost:" + p);
}

HTTPRequestParser::Outcome errorOutcome(int status, std::string body, std::string contentType)
{
    HTTPRequestParser::Outcome out;
    out.kind = HTTPRequestParser::Outcome::Kind::error;
    out.status = status;
    out.body = std::move(body);
    out.contentType = std::move(contentType);
    return out;
}

HTTPRequestParser::Outcome forbidden(std::string message)
{
    return errorOutcome(403, HTTPResponseWriter::pushResponseBody(PushResponse::failure(std::move(message))),
                        "application/json");
}

} // namespace

HTTPRequestParser::Progress HTTPRequestParser::append(std::string_view chunk)
{
    if (m_progress != Progress::needMore)
        return m_progress;
    if (m_chunked) {
        m_raw.append(chunk);
        return m_progress = decodeChunks();
    }
    const std::size_t oldSize = m_buffer.size();
    m_buffer.append(chunk);

    if (m_headEnd == std::string::npos) {
        // Only the new bytes (and the 3 before them) can complete the terminator.
        const std::size_t from = oldSize >= 3 ? oldSize - 3 : 0;
        const auto pos = m_buffer.find(kTerminator, from);
        if (pos == std::string::npos) {
            // Past this size no terminator can start within the head limit.
            if (m_buffer.size() > kMaxHeadBytes + kTerminator.size() - 1)
                m_progress = Progress::tooLarge;
            return m_progress;
        }
        if (pos > kMaxHeadBytes)
            return m_progress = Progress::tooLarge;
        m_headEnd = pos;
        const std::string_view head(m_buffer.data(), pos);
        if (!text::isValidUtf8(head))
            return m_progress = Progress::complete; // parse() answers the encoding error
        if (const auto coding = headerValue(head, "transfer-encoding:")) {
            if (!equalsIgnoringCase(*coding, "chunked"))
                return m_progress = Progress::complete; // parse() answers the unknown coding
            // The announced length means nothing beside a chunked body.
            m_chunked = true;
            m_raw = m_buffer.substr(pos + kTerminator.size());
            m_buffer.resize(pos + kTerminator.size());
        } else {
            const auto length = expectedBodyLength(head);
            if (!length)
                return m_progress = Progress::malformed;
            m_expectedBody = *length;
            m_lengthAnnounced = headerValue(head, "content-length:").has_value();
            if (m_expectedBody > kMaxBodyBytes)
                return m_progress = Progress::tooLarge;
        }
        const auto expect = headerValue(head, "expect:");
        m_expectsContinue = expect && equalsIgnoringCase(*expect, "100-continue");
        if (m_chunked)
            return m_progress = decodeChunks();
    }

    const std::size_t bodyStart = m_headEnd + kTerminator.size();
    const auto received = static_cast<std::int64_t>(m_buffer.size() - bodyStart);
    if (received >= m_expectedBody) {
        // Bytes past the announced body belong to no request of this connection. Without a
        // length, what came along with the head is the body.
        if (m_lengthAnnounced)
            m_buffer.resize(bodyStart + static_cast<std::size_t>(m_expectedBody));
        m_progress = Progress::complete;
    }
    return m_progress;
}

// Decodes what m_raw holds: chunk-size line (extensions ignored), data, CR LF, ... a zero
// size, trailer lines (ignored, counted against the head limit) and an empty line.
HTTPRequestParser::Progress HTTPRequestParser::decodeChunks()
{
    std::size_t at = 0;
    const auto consumed = [this, &at](Progress progress) {
        m_raw.erase(0, at);
        return progress;
    };
    for (;;) {
        switch (m_chunk) {
        case Chunk::size: {
            const auto end = m_raw.find("\r\n", at);
            if (end == std::string::npos) {
                if (m_raw.size() - at > kMaxChunkLineBytes)
                    return consumed(Progress::malformed);
                return consumed(Progress::needMore);
            }
            if (end - at > kMaxChunkLineBytes)
                return consumed(Progress::malformed);
            std::string_view line(m_raw.data() + at, end - at);
            line = line.substr(0, line.find(';'));
            line = text::trimBlanks(line);
            std::uint64_t size = 0;
            const auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
            if (line.empty() || error == std::errc::result_out_of_range)
                return consumed(line.empty() ? Progress::malformed : Progress::tooLarge);
            if (error != std::errc() || last != line.data() + line.size())
                return consumed(Progress::malformed);
            const std::size_t decoded = m_buffer.size() - (m_headEnd + kTerminator.size());
            if (size > static_cast<std::uint64_t>(kMaxBodyBytes) - decoded)
                return consumed(Progress::tooLarge);
            at = end + 2;
            m_chunkLeft = size;
            m_chunk = size == 0 ? Chunk::trailers : Chunk::data;
            break;
        }
        case Chunk::data: {
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::uint64_t>(m_chunkLeft, m_raw.size() - at));
            m_buffer.append(m_raw, at, take);
            at += take;
            m_chunkLeft -= take;
            if (m_chunkLeft > 0)
                return consumed(Progress::needMore);
            m_chunk = Chunk::dataEnd;
            break;
        }
        case Chunk::dataEnd:
            if (m_raw.size() - at < 2)
                return consumed(Progress::needMore);
            if (m_raw.compare(at, 2, "\r\n") != 0)
                return consumed(Progress::malformed);
            at += 2;
            m_chunk = Chunk::size;
            break;
        case Chunk::trailers: {
            const auto end = m_raw.find("\r\n", at);
            const std::size_t lineBytes = (end == std::string::npos ? m_raw.size() : end + 2) - at;
            if (m_headEnd + m_trailerBytes + lineBytes > kMaxHeadBytes)
                return consumed(Progress::tooLarge);
            if (end == std::string::npos)
                return consumed(Progress::needMore);
            m_trailerBytes += lineBytes;
            const bool last = end == at;
            at = end + 2;
            if (last) {
                at = m_raw.size(); // nothing after the request is read
                return consumed(Progress::complete);
            }
            break;
        }
        }
    }
}

bool HTTPRequestParser::takeContinueRequest()
{
    if (!m_expectsContinue || m_progress != Progress::needMore)
        return false;
    m_expectsContinue = false;
    // A client that sent body bytes anyway needs no go-ahead.
    return m_chunked ? m_raw.empty() && m_buffer.size() == m_headEnd + kTerminator.size()
                     : m_buffer.size() == m_headEnd + kTerminator.size();
}

bool HTTPRequestParser::finish()
{
    if (m_progress == Progress::needMore && m_headEnd != std::string::npos)
        m_progress = Progress::complete;
    return m_progress == Progress::complete;
}

std::optional<std::int64_t> HTTPRequestParser::expectedBodyLength(std::string_view head)
{
    constexpr std::string_view name = "content-length:";
    std::optional<std::int64_t> length;
    const auto lines = splitLines(head);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!startsWithIgnoringCase(lines[i], name))
            continue;
        const auto value = parseDigits(text::trimBlanks(lines[i].substr(name.size())));
        if (!value || (length && *length != *value))
            return std::nullopt;
        length = value;
    }
    return length.value_or(0);
}

std::optional<std::string_view> HTTPRequestParser::headerValue(std::string_view head,
                                                               std::string_view lowerNameColon)
{
    const auto lines = splitLines(head);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (startsWithIgnoringCase(lines[i], lowerNameColon))
            return text::trimBlanks(lines[i].substr(lowerNameColon.size()));
    }
    return std::nullopt;
}

std::optional<std::string> HTTPRequestParser::webSocketKey(std::string_view head)
{
    constexpr std::string_view name = "sec-websocket-key:";
    for (const auto line : splitLines(head)) {
        if (startsWithIgnoringCase(line, name))
            return std::string(text::trimBlanks(line.substr(line.rfind(':') + 1)));
    }
    return std::nullopt;
}

std::optional<HTTPRequestParser::Outcome> HTTPRequestParser::headError(std::string_view head, std::uint16_t port)
{
    if (!text::isValidUtf8(head))
        return errorOutcome(400, "Invalid request encoding", "text/plain");

    const auto lines = splitLines(head);
    if (splitAtSpaces(lines.front()).size() < 2)
        return errorOutcome(400, "Invalid request", "text/plain");

    // Only this machine's own clients may talk to the server: a web page the user visits
    // must not reach it through the browser (DNS rebinding, cross-site posts).
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos)
            continue;
        const auto name = lines[i].substr(0, colon);
        const auto value = text::trimBlanks(lines[i].substr(colon + 1));
        if (equalsIgnoringCase(name, "host") && !hostAllowed(value, port))
            return forbidden("Forbidden: host not allowed");
        if (equalsIgnoringCase(name, "origin") && !originAllowed(value, port))
            return forbidden("Forbidden: origin not allowed");
    }
    // The only transfer coding understood is chunked alone; with any other the body's end
    // cannot be found.
    if (const auto coding = headerValue(head, "transfer-encoding:"); coding && !equalsIgnoringCase(*coding, "chunked"))
        return errorOutcome(400, "Invalid request", "text/plain");
    return std::nullopt;
}

HTTPRequestParser::Outcome HTTPRequestParser::parse(std::string_view bytes, std::uint16_t port)
{
    const auto headEnd = bytes.find(kTerminator);
    if (headEnd == std::string_view::npos)
        return errorOutcome(400, "Invalid request: no header terminator", "text/plain");
    const std::string_view head = bytes.substr(0, headEnd);
    if (auto error = headError(head, port))
        return std::move(*error);

    const auto lines = splitLines(head);
    const auto parts = splitAtSpaces(lines.front());
    const std::string_view rest = bytes.substr(headEnd + kTerminator.size());
    for (const auto line : lines) {
        if (startsWithIgnoringCase(line, "upgrade: websocket")) {
            Outcome out;
            out.kind = Outcome::Kind::webSocket;
            out.upgrade = Upgrade { std::string(parts[0]), std::string(parts[1]), std::string(head),
                                    std::string(rest) };
            return out;
        }
    }

    Outcome out;
    out.kind = Outcome::Kind::request;
    out.request.method = std::string(parts[0]);
    out.request.path = std::string(parts[1]);
    if (!rest.empty() && text::isValidUtf8(rest))
        out.request.body = std::string(rest);
    return out;
}

} // namespace quillpane
