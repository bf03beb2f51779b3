#include "push/HTTPRequestParser.h"

#include "model/Text.h"
#include "model/records/PushResponse.h"
#include "push/HTTPRequestHead.h"
#include "push/HTTPResponseWriter.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <variant>

namespace quillpane {

namespace {

constexpr std::string_view kTerminator = "\r\n\r\n";

using text::equalsIgnoringCase;

bool startsWithIgnoringCase(std::string_view s, std::string_view lowerPrefix)
{
    return s.size() >= lowerPrefix.size() && equalsIgnoringCase(s.substr(0, lowerPrefix.size()), lowerPrefix);
}

// The lines of a head, separated by CR LF, walked without copying; the last is what follows
// the last CR LF. A request is read per connection, so its head is walked once or twice,
// never split into a list.
class HeadLines
{
public:
    explicit HeadLines(std::string_view head)
        : m_rest(head)
    {
    }

    bool next(std::string_view &line)
    {
        if (m_done)
            return false;
        const auto pos = m_rest.find("\r\n");
        if (pos == std::string_view::npos) {
            line = m_rest;
            m_done = true;
            return true;
        }
        line = m_rest.substr(0, pos);
        m_rest.remove_prefix(pos + 2);
        return true;
    }

private:
    std::string_view m_rest;
    bool m_done = false;
};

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

// What the head says about the body, read in one walk over its header lines (the request
// line is skipped; names in any case, no space before the colon).
struct HeadFields
{
    std::optional<std::string_view> transferCoding; // the first line's
    std::optional<std::string_view> expect; // the first line's
    // The length the "Content-Length:" lines announce, 0 without one; nothing when a value is
    // not digits alone or does not fit, or when two lines disagree.
    std::optional<std::int64_t> contentLength = 0;
    bool lengthAnnounced = false;
};

HeadFields headFields(std::string_view head)
{
    constexpr std::string_view lengthName = "content-length:";
    constexpr std::string_view codingName = "transfer-encoding:";
    constexpr std::string_view expectName = "expect:";
    HeadFields fields;
    std::optional<std::int64_t> length;
    bool lengthValid = true;
    HeadLines lines(head);
    std::string_view line;
    lines.next(line);
    while (lines.next(line)) {
        if (startsWithIgnoringCase(line, lengthName)) {
            fields.lengthAnnounced = true;
            const auto value = parseDigits(text::trimBlanks(line.substr(lengthName.size())));
            if (!value || (length && *length != *value))
                lengthValid = false;
            else
                length = value;
        } else if (!fields.transferCoding && startsWithIgnoringCase(line, codingName)) {
            fields.transferCoding = text::trimBlanks(line.substr(codingName.size()));
        } else if (!fields.expect && startsWithIgnoringCase(line, expectName)) {
            fields.expect = text::trimBlanks(line.substr(expectName.size()));
        }
    }
    fields.contentLength = lengthValid ? std::optional<std::int64_t>(length.value_or(0)) : std::nullopt;
    return fields;
}

// `value` is `lowerHost` (in any case) followed by this port's digits.
bool isHostAndPort(std::string_view value, std::string_view lowerHost, std::uint16_t port)
{
    if (!startsWithIgnoringCase(value, lowerHost))
        return false;
    char digits[8];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, port);
    return error == std::errc() && value.substr(lowerHost.size()) == std::string_view(digits, end - digits);
}

bool hostAllowed(std::string_view value, std::uint16_t port)
{
    return isHostAndPort(value, "127.0.0.1:", port) || isHostAndPort(value, "localhost:", port) ||
        isHostAndPort(value, "[::1]:", port);
}

bool originAllowed(std::string_view value, std::uint16_t port)
{
    return isHostAndPort(value, "http://127.0.0.1:", port) || isHostAndPort(value, "http://localhost:", port);
}

// A line of `head` that ends in LF alone.
bool hasBareLF(std::string_view head)
{
    for (auto lf = head.find('\n'); lf != std::string_view::npos; lf = head.find('\n', lf + 1)) {
        if (lf == 0 || head[lf - 1] != '\r')
            return true;
    }
    return false;
}

// A CR followed by anything but LF, looked for from `from` on. It ends no line and may stand
// nowhere else in a head: a head that holds one is refused as soon as it is seen (waiting for
// its end would only wait for the time-out).
bool hasBareCR(std::string_view bytes, std::size_t from)
{
    for (auto cr = bytes.find('\r', from); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1)) {
        if (cr + 1 < bytes.size() && bytes[cr + 1] != '\n')
            return true;
    }
    return false;
}

// One line of a chunked body from `at`: where its text ends (before CR LF, or before a bare
// LF) and where the next line begins. Nothing until its LF has come.
struct BodyLine
{
    std::size_t end;
    std::size_t next;
};

std::optional<BodyLine> bodyLine(const std::string &raw, std::size_t at)
{
    const auto lf = raw.find('\n', at);
    if (lf == std::string::npos)
        return std::nullopt;
    return BodyLine { lf > at && raw[lf - 1] == '\r' ? lf - 1 : lf, lf + 1 };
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
        // Only the new bytes (and the 2 before them) can complete the empty line.
        std::size_t from = oldSize >= 2 ? oldSize - 2 : 0;
        if (!m_started) {
            // Empty lines before the request line are skipped; they count against the head bound.
            const std::size_t skip = HTTPRequestHead::leadingEmptyLines(m_buffer);
            m_skipped += skip;
            m_buffer.erase(0, skip);
            if (m_skipped > kMaxHeadBytes)
                return m_progress = Progress::headTooLarge;
            m_started = !m_buffer.empty() && m_buffer != "\r";
            if (!m_started)
                return m_progress;
            from = 0;
        }
        // A head must end within this many bytes.
        constexpr std::size_t headBound = kMaxHeadBytes + kTerminator.size();
        const auto end = HTTPRequestHead::findEnd(m_buffer, from);
        // A bare CR anywhere in the head refuses it, whether or not its end has come in the same
        // read: otherwise how the bytes were split would decide the answer. Only the bytes within
        // the head's bound count, as a head read in pieces is judged before it grows past it.
        const std::size_t headSeen = std::min(end ? end->bodyStart : m_buffer.size(), headBound);
        if (hasBareCR(std::string_view(m_buffer.data(), headSeen), from))
            return m_progress = Progress::malformed;
        if (!end) {
            // Past this size no empty line can start within the head limit.
            if (m_buffer.size() >= headBound)
                m_progress = Progress::headTooLarge;
            return m_progress;
        }
        if (end->headBytes > kMaxHeadBytes)
            return m_progress = Progress::headTooLarge;
        m_headEnd = end->headBytes;
        // Lines that end in a bare LF are taken as they are meant; from here on every line of
        // the head ends in CR LF, and so does the head.
        if (end->bodyStart != m_headEnd + kTerminator.size() ||
            hasBareLF(std::string_view(m_buffer.data(), m_headEnd))) {
            std::string canonical = HTTPRequestHead::withCRLF(std::string_view(m_buffer.data(), m_headEnd));
            m_headEnd = canonical.size();
            canonical += kTerminator;
            canonical.append(m_buffer, end->bodyStart);
            m_buffer = std::move(canonical);
        }
        const std::string_view head(m_buffer.data(), m_headEnd);
        if (!text::isValidUtf8(head) || HTTPRequestHead::read(head).status != 0) {
            // parse() answers the fault; the body of a request refused is not read.
            m_buffer.resize(m_headEnd + kTerminator.size());
            return m_progress = Progress::complete;
        }
        const std::size_t pos = m_headEnd;
        const HeadFields fields = headFields(head);
        // Read before the buffer grows below: the fields point into it.
        const bool expectsContinue = fields.expect && equalsIgnoringCase(*fields.expect, "100-continue");
        if (fields.transferCoding) {
            if (!equalsIgnoringCase(*fields.transferCoding, "chunked"))
                return m_progress = Progress::complete; // parse() answers the unknown coding
            m_chunked = true;
            m_raw = m_buffer.substr(pos + kTerminator.size());
            m_buffer.resize(pos + kTerminator.size());
        } else {
            if (!fields.contentLength)
                return m_progress = Progress::malformed;
            m_expectedBody = *fields.contentLength;
            m_lengthAnnounced = fields.lengthAnnounced;
            if (m_expectedBody > kMaxBodyBytes)
                return m_progress = Progress::tooLarge;
            // Room for the whole body at once: growing chunk by chunk copies it over and over.
            m_buffer.reserve(pos + kTerminator.size() + static_cast<std::size_t>(m_expectedBody));
        }
        m_expectsContinue = expectsContinue;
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
// size, trailer lines (ignored, counted against the head limit) and an empty line. Lines
// may end in a bare LF, as the head's may.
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
            const auto end = bodyLine(m_raw, at);
            if (!end) {
                if (m_raw.size() - at > kMaxChunkLineBytes)
                    return consumed(Progress::malformed);
                return consumed(Progress::needMore);
            }
            if (end->end - at > kMaxChunkLineBytes)
                return consumed(Progress::malformed);
            std::string_view line(m_raw.data() + at, end->end - at);
            if (line.find('\r') != std::string_view::npos)
                return consumed(Progress::malformed);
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
            at = end->next;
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
            if (m_raw.size() > at && m_raw[at] == '\n') {
                at += 1;
            } else {
                if (m_raw.size() - at < 2)
                    return consumed(Progress::needMore);
                if (m_raw.compare(at, 2, "\r\n") != 0)
                    return consumed(Progress::malformed);
                at += 2;
            }
            m_chunk = Chunk::size;
            break;
        case Chunk::trailers: {
            const auto end = bodyLine(m_raw, at);
            const std::size_t lineBytes = (end ? end->next : m_raw.size()) - at;
            if (m_headEnd + m_trailerBytes + lineBytes > kMaxHeadBytes)
                return consumed(Progress::headTooLarge);
            if (!end)
                return consumed(Progress::needMore);
            m_trailerBytes += lineBytes;
            const bool last = end->end == at;
            at = end->next;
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

std::size_t HTTPRequestParser::bodyBytes() const
{
    if (!hasHead())
        return 0;
    if (m_chunked)
        return m_buffer.size() - (m_headEnd + kTerminator.size()) + m_raw.size();
    return static_cast<std::size_t>(std::max<std::int64_t>(m_expectedBody, 0));
}

std::size_t HTTPRequestParser::bodyReceived() const
{
    return hasHead() ? bufferedBytes() - (m_headEnd + kTerminator.size()) : 0;
}

bool HTTPRequestParser::finish()
{
    if (m_progress == Progress::needMore && m_headEnd != std::string::npos)
        m_progress = Progress::complete;
    return m_progress == Progress::complete;
}

std::optional<std::int64_t> HTTPRequestParser::expectedBodyLength(std::string_view head)
{
    return headFields(head).contentLength;
}

std::optional<std::string_view> HTTPRequestParser::headerValue(std::string_view head,
                                                               std::string_view lowerNameColon)
{
    HeadLines lines(head);
    std::string_view line;
    lines.next(line); // the request line
    while (lines.next(line)) {
        if (startsWithIgnoringCase(line, lowerNameColon))
            return text::trimBlanks(line.substr(lowerNameColon.size()));
    }
    return std::nullopt;
}

std::optional<std::string> HTTPRequestParser::webSocketKey(std::string_view head)
{
    constexpr std::string_view name = "sec-websocket-key:";
    HeadLines lines(head);
    for (std::string_view line; lines.next(line);) {
        if (startsWithIgnoringCase(line, name))
            return std::string(text::trimBlanks(line.substr(line.rfind(':') + 1)));
    }
    return std::nullopt;
}

namespace {

// The head read, or the error answer its encoding or syntax already decides.
std::variant<HTTPRequestHead, HTTPRequestParser::Outcome> readHead(std::string_view head)
{
    if (!text::isValidUtf8(head))
        return errorOutcome(400, "Invalid request encoding", "text/plain");
    HTTPRequestHead request = HTTPRequestHead::read(head);
    if (request.status != 0)
        return errorOutcome(request.status, std::string(request.error), "text/plain");
    return request;
}

// The error answer a well-formed head's Host, Origin or transfer coding decides.
std::optional<HTTPRequestParser::Outcome> refusal(std::string_view head, const HTTPRequestHead &request,
                                                  std::uint16_t port)
{
    // Only this machine's own clients may talk to the server: a web page the user visits
    // must not reach it through the browser (DNS rebinding, cross-site posts).
    if (request.authority && !hostAllowed(*request.authority, port))
        return forbidden("Forbidden: host not allowed");
    HeadLines lines(head);
    std::string_view line;
    lines.next(line);
    std::optional<std::string_view> coding;
    while (lines.next(line)) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const auto name = line.substr(0, colon);
        const auto value = text::trimBlanks(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "origin") && !originAllowed(value, port))
            return forbidden("Forbidden: origin not allowed");
        if (!coding && equalsIgnoringCase(name, "transfer-encoding"))
            coding = value;
    }
    // The only transfer coding understood is chunked alone; with any other the body's end
    // cannot be found.
    if (coding && !equalsIgnoringCase(*coding, "chunked"))
        return errorOutcome(400, "Invalid request", "text/plain");
    return std::nullopt;
}

} // namespace

std::optional<HTTPRequestParser::Outcome> HTTPRequestParser::headError(std::string_view head, std::uint16_t port)
{
    auto read = readHead(head);
    if (auto *error = std::get_if<Outcome>(&read))
        return std::move(*error);
    return refusal(head, std::get<HTTPRequestHead>(read), port);
}

HTTPRequestParser::Outcome HTTPRequestParser::parse(std::string_view bytes, std::uint16_t port)
{
    const auto headEnd = bytes.find(kTerminator);
    if (headEnd == std::string_view::npos)
        return errorOutcome(400, "Invalid request: no header terminator", "text/plain");
    const std::string_view head = bytes.substr(0, headEnd);
    // Read once: every request comes this way.
    auto read = readHead(head);
    if (auto *error = std::get_if<Outcome>(&read))
        return std::move(*error);
    const HTTPRequestHead &request = std::get<HTTPRequestHead>(read);
    if (auto error = refusal(head, request, port))
        return std::move(*error);

    const std::string_view rest = bytes.substr(headEnd + kTerminator.size());
    HeadLines lines(head);
    std::string_view line;
    while (lines.next(line)) {
        if (startsWithIgnoringCase(line, "upgrade: websocket")) {
            Outcome out;
            out.kind = Outcome::Kind::webSocket;
            out.upgrade = Upgrade { std::string(request.method), std::string(request.path), std::string(head),
                                    std::string(rest) };
            return out;
        }
    }

    Outcome out;
    out.kind = Outcome::Kind::request;
    out.request.method = std::string(request.method);
    out.request.path = std::string(request.path);
    if (!rest.empty() && text::isValidUtf8(rest))
        out.request.body = std::string(rest);
    return out;
}

HTTPRequestParser::Outcome HTTPRequestParser::take(std::uint16_t port)
{
    std::string bytes = std::exchange(m_buffer, {});
    const std::size_t headEnd = m_headEnd;
    *this = HTTPRequestParser();
    if (headEnd == std::string::npos)
        return parse(bytes, port);
    const std::size_t bodyStart = headEnd + kTerminator.size();
    Outcome out = parse(std::string_view(bytes).substr(0, bodyStart), port);
    if (out.kind == Outcome::Kind::webSocket) {
        out.upgrade.remainder = bytes.substr(bodyStart);
    } else if (out.kind == Outcome::Kind::request && bytes.size() > bodyStart) {
        // The head is short: moving it off the front costs less than copying the body.
        bytes.erase(0, bodyStart);
        if (text::isValidUtf8(bytes))
            out.request.body = std::move(bytes);
    }
    return out;
}

} // namespace quillpane
