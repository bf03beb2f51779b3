/*
 * These tests drive the request parser the way a connection does. Bytes are appended piece by
 * piece until append reports complete, malformed or a size bound, and then the buffered bytes go
 * to the static parse, or to take, to become a request, a WebSocket upgrade or an error response
 * with a status. Helpers such as expectedBodyLength and headError are checked on a bare head, and
 * the response writer is compared byte for byte. Many cases are fed both whole and in small
 * pieces, because the parser's answer must not depend on where reads split the stream.
 */
#include "model/Json.h"
#include "model/records/PushResponse.h"
#include "push/HTTPRequestParser.h"
#include "push/HTTPResponseWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

using namespace quillpane;
using Progress = HTTPRequestParser::Progress;
using Kind = HTTPRequestParser::Outcome::Kind;

namespace {

// The Host and Origin gates compare against this port, and kHost names the same port, so any
// request built with withHost passes the gate.
constexpr std::uint16_t kPort = 9876;
// Every HTTP/1.1 request names its server.
constexpr std::string_view kHost = "Host: 127.0.0.1:9876\r\n";

std::string withHost(std::string_view requestLine, std::string_view rest)
{
    return std::string(requestLine) + "\r\n" + std::string(kHost) + std::string(rest);
}

// Only the last chunk's Progress is returned and earlier results are dropped, so a caller cannot
// see whether an earlier chunk already ended the request. With no chunks, append is never called
// and needMore comes back.
Progress feed(HTTPRequestParser &parser, const std::vector<std::string> &chunks)
{
    Progress p = Progress::needMore;
    for (const auto &chunk : chunks)
        p = parser.append(chunk);
    return p;
}

} // namespace

// The blank line that ends the head arrives as "\r", "\n", "\r", "\n" across three appends, and
// its last byte arrives with the first body bytes.
TEST(HTTPRequestReader, AssemblesHeadAndBodySplitAcrossChunks)
{
    HTTPRequestParser parser;
    // The terminator itself is split, then the body arrives in pieces.
    EXPECT_EQ(
        feed(parser, { withHost("POST /push HTTP/1.1", "Content-Length: 11\r"), "\n", "\r", "\nhello" }),
        Progress::needMore);
    // Ten of the eleven announced bytes are in ("hello" and " worl"), so the final "d" is what
    // completes the request.
    EXPECT_EQ(parser.append(" worl"), Progress::needMore);
    EXPECT_EQ(parser.append("d"), Progress::complete);
    // parse is static and only reads buffer(), so the parser keeps its bytes afterwards.
    const auto out = HTTPRequestParser::parse(parser.buffer(), kPort);
    ASSERT_EQ(out.kind, Kind::request);
    EXPECT_EQ(out.request, (HTTPRequest { "POST", "/push", "hello world" }));
}

// A large body is read into room taken once for its announced length, and handed on without
// a copy: a copy of megabytes costs the server's thread more than reading them.
TEST(HTTPRequestReader, ALargeBodyIsReadInPlaceAndMovedOut)
{
    HTTPRequestParser parser;
    const std::string body(3 * 1000 * 1000, 'v');
    EXPECT_EQ(parser.append("POST /push HTTP/1.1\r\n" + std::string(kHost) + "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n"),
              Progress::needMore);
    // The announced length is known as soon as the head ends, before any body byte: 3,000,000
    // here.
    EXPECT_EQ(parser.bodyBytes(), body.size());
    // The buffer's address is taken right after the head. The body then comes in 46 appends of at
    // most 65536 bytes, and the last one holds 50,880 bytes.
    const char *room = parser.buffer().data();
    Progress p = Progress::needMore;
    for (std::size_t at = 0; at < body.size(); at += 65536)
        p = parser.append(std::string_view(body).substr(at, 65536));
    EXPECT_EQ(p, Progress::complete);
    // An unchanged address shows that room for the whole body was reserved when the length was
    // read, not grown as bytes came.
    EXPECT_EQ(parser.buffer().data(), room) << "the buffer was grown and copied";

    // Unlike parse, take empties the parser: afterwards nothing is buffered and the body's bytes
    // sit at the buffer's old address.
    auto out = parser.take(kPort);
    ASSERT_EQ(out.kind, Kind::request);
    EXPECT_EQ(out.request.path, "/push");
    ASSERT_TRUE(out.request.body.has_value());
    EXPECT_EQ(out.request.body->data(), room) << "the body was copied";
    EXPECT_EQ(*out.request.body, body);
    EXPECT_EQ(parser.bufferedBytes(), 0u);
}

// Field names match in any case and spaces or tabs around the value are dropped. A line that
// starts with a space, or has a space before its colon, is not a length field, so the length is 0.
// Repeats of one value are accepted. Anything that is not plain decimal digits within a signed
// 64-bit value, and any conflicting repeat or list, gives no length.
TEST(HTTPRequestReader, ExpectedBodyLengthRules)
{
    struct Case
    {
        const char *head;
        std::optional<std::int64_t> expected; // nothing: no length can be trusted
    };
    const Case cases[] = {
        { "POST / HTTP/1.1", 0 },
        { "POST / HTTP/1.1\r\nCONTENT-LENGTH: 12", 12 },
        { "POST / HTTP/1.1\r\ncontent-length:\t 7 \t", 7 },
        { "POST / HTTP/1.1\r\n Content-Length: 12", 0 }, // space before the name
        { "POST / HTTP/1.1\r\nContent-Length : 12", 0 }, // space before the colon
        { "POST / HTTP/1.1\r\nContent-Length: 12\r\nContent-Length: 12", 12 },
        { "POST / HTTP/1.1\r\nContent-Length: abc", std::nullopt },
        { "POST / HTTP/1.1\r\nContent-Length: 12abc", std::nullopt },
        { "POST / HTTP/1.1\r\nContent-Length: +14", std::nullopt },
        { "POST / HTTP/1.1\r\nContent-Length: -1", std::nullopt },
        { "POST / HTTP/1.1\r\nContent-Length:", std::nullopt },
        { "POST / HTTP/1.1\r\nContent-Length: 18446744073709551616", std::nullopt }, // 2^64
        { "POST / HTTP/1.1\r\nContent-Length: 9223372036854775808", std::nullopt }, // 2^63
        { "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 9", std::nullopt },
        { "POST / HTTP/1.1\r\nContent-Length: 5, 5", std::nullopt },
    };
    // expectedBodyLength is given a head without its terminating blank line.
    for (const auto &c : cases)
        EXPECT_EQ(HTTPRequestParser::expectedBodyLength(c.head), c.expected) << c.head;
}

TEST(HTTPRequestReader, BodyEndsAtItsLengthOrWithWhatCameAlongWithoutOne)
{
    // No Content-Length: complete with the head; bytes that came along become the body.
    HTTPRequestParser a;
    // Without a length, the bytes after the blank line are the whole body and the request is
    // complete at once.
    EXPECT_EQ(a.append(withHost("POST /push HTTP/1.1", "\r\n{\"card\":\"x\"}")), Progress::complete);
    EXPECT_EQ(HTTPRequestParser::parse(a.buffer(), kPort).request.body, "{\"card\":\"x\"}");
    // Once complete, further appends still report complete and their bytes are not buffered.
    EXPECT_EQ(a.append("more"), Progress::complete);
    EXPECT_EQ(a.buffer().find("more"), std::string::npos);

    // With one, the body is exactly that long: a pipelined request after it is no part of it.
    HTTPRequestParser b;
    // {"v":1} is exactly 7 bytes. The pipelined request after it is cut off, so a second request
    // never leaks into the first body.
    EXPECT_EQ(b.append(withHost("POST /push/a HTTP/1.1",
                                "Content-Length: 7\r\n\r\n{\"v\":1}POST /push/b HTTP/1.1\r\n")),
              Progress::complete);
    EXPECT_EQ(HTTPRequestParser::parse(b.buffer(), kPort).request.body, "{\"v\":1}");

    // Lengths that expectedBodyLength cannot trust make append report malformed at once instead of
    // waiting for a body. The third case repeats the field with a conflicting value.
    for (const char *length : { "-5", "+7", "7\r\nContent-Length: 8" }) {
        HTTPRequestParser c;
        EXPECT_EQ(c.append(withHost("POST / HTTP/1.1", "Content-Length: ") + length + "\r\n\r\n{\"v\":1}"),
                  Progress::malformed)
            << length;
    }
}

TEST(HTTPRequestReader, BoundsHeadAndBody)
{
    // Each pad line is 1009 bytes: 7 for the name, 1000 for the value and 2 for CR LF.
    const std::string line = "X-Pad: " + std::string(1000, 'a') + "\r\n";
    HTTPRequestParser head;
    Progress p = head.append(withHost("GET / HTTP/1.1", ""));
    // The 200 KiB cap only keeps the loop finite if no bound were ever reported.
    while (p == Progress::needMore && head.buffer().size() < 200 * 1024)
        p = head.append(line);
    EXPECT_EQ(p, Progress::headTooLarge);
    // The limit is checked per append, so the buffer may pass kMaxHeadBytes by up to one pad line
    // plus a few bytes of slack.
    EXPECT_LE(head.buffer().size(), HTTPRequestParser::kMaxHeadBytes + 1024 + 16);

    // Refused as soon as the length is read, before any body byte arrives.
    HTTPRequestParser big;
    // 16777217 is one byte over 16 MiB and is refused as soon as the head is read. 16777216 is
    // exactly 16 MiB and is still waited for.
    EXPECT_EQ(big.append(withHost("POST /push HTTP/1.1", "Content-Length: 16777217\r\n\r\n")),
              Progress::tooLarge);
    HTTPRequestParser atCap;
    EXPECT_EQ(atCap.append(withHost("POST /push HTTP/1.1", "Content-Length: 16777216\r\n\r\n")),
              Progress::needMore);

    // A head of exactly the limit is fine.
    HTTPRequestParser exact;
    // The head is padded so that everything before its final "\r\n\r\n" is exactly kMaxHeadBytes
    // long. Those four terminating bytes are not counted against the limit, but one more 'b' is.
    std::string request = withHost("GET / HTTP/1.1", "X: ");
    request += std::string(HTTPRequestParser::kMaxHeadBytes - request.size(), 'b');
    EXPECT_EQ(exact.append(request + "\r\n\r\n"), Progress::complete);
    HTTPRequestParser over;
    EXPECT_EQ(over.append(request + "b\r\n\r\n"), Progress::headTooLarge);
}

// finish runs when the peer stops sending. It fails if the head never ended, or if the announced
// length was already refused. A body cut short is accepted with whatever came.
TEST(HTTPRequestReader, PeerFinishing)
{
    HTTPRequestParser noHead;
    noHead.append("POST /push HTTP/1.1\r\nContent-Le");
    EXPECT_FALSE(noHead.finish());

    HTTPRequestParser shortBody;
    shortBody.append(withHost("POST /push HTTP/1.1", "Content-Length: 100\r\n\r\n{\"card\""));
    EXPECT_TRUE(shortBody.finish());
    // Seven of the hundred announced bytes arrived, and parse hands those seven on as the body.
    EXPECT_EQ(HTTPRequestParser::parse(shortBody.buffer(), kPort).request.body, "{\"card\"");

    HTTPRequestParser tooLarge;
    tooLarge.append(withHost("POST / HTTP/1.1", "Content-Length: 999999999\r\n\r\n"));
    EXPECT_FALSE(tooLarge.finish());
}

// Errors come as a status and a plain-text reason. Note that a request line with too few parts and
// no Host ("GET\r\n\r\n") gets plain "Invalid request", while a Host-carrying two-part line gets
// "malformed request line". Bytes that are not valid UTF-8 are refused before any syntax check.
// Lower-case methods, HTTP/1.0 without Host, http absolute-form targets and "*" are accepted.
// https targets, empty authorities and versions without a minor number are refused, and other
// major versions get 505.
TEST(HTTPRequestParse, ErrorsAndRequestLine)
{
    struct Case
    {
        std::string bytes;
        int status; // 0: parsed as a request
        std::string text; // the error's text, or the path the routes see
    };
    const Case cases[] = {
        { "GET / HTTP/1.1\r\n", 400, "Invalid request: no header terminator" },
        { "GET /\xff HTTP/1.1\r\n\r\n", 400, "Invalid request encoding" },
        { "GET\r\n\r\n", 400, "Invalid request" },
        { "GET \r\nHost: localhost:9876\r\n\r\n", 400, "Invalid request" },
        { "\r\n\r\n", 400, "Invalid request" },
        { withHost("GET /health", "\r\n"), 400, "Invalid request: malformed request line" },
        { withHost("get /health?x=1 HTTP/1.1 extra", "\r\n"), 400,
          "Invalid request: malformed request line" },
        { withHost("G(T /health HTTP/1.1", "\r\n"), 400, "Invalid request: malformed request line" },
        { withHost("GET https://localhost:9876/health HTTP/1.1", "\r\n"), 400,
          "Invalid request: malformed request line" },
        { withHost("GET http:///health HTTP/1.1", "\r\n"), 400, "Invalid request: malformed request line" },
        { withHost("GET /health HTTP/1", "\r\n"), 400, "Invalid request: malformed request line" },
        { withHost("GET /health HTTP/2.0", "\r\n"), 505, "HTTP version not supported" },
        { withHost("GET /health HTTP/10.0", "\r\n"), 505, "HTTP version not supported" },
        { withHost("GET / HTTP/1.1", "X-A : b\r\n\r\n"), 400,
          "Invalid request: whitespace before a header field's colon" },
        { withHost("GET / HTTP/1.1", "X-A: b\r\n\tc\r\n\r\n"), 400, "Invalid request: folded header field" },
        { withHost("GET / HTTP/1.1", "X-A: b\rc\r\n\r\n"), 400,
          "Invalid request: control character in a header field" },
        { withHost("GET / HTTP/1.1", "X-A b\r\n\r\n"), 400, "Invalid request: header field without a colon" },
        { withHost("GET / HTTP/1.1", "X/A: b\r\n\r\n"), 400, "Invalid request: malformed header field name" },
        { withHost("GET / HTTP/1.1", "host: localhost:9876\r\n\r\n"), 400,
          "Invalid request: more than one Host header" },
        { "GET / HTTP/1.1\r\n\r\n", 400, "Invalid request: missing Host header" },
        { withHost("POST / HTTP/1.1", "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n"), 400,
          "Invalid request: both Content-Length and Transfer-Encoding" },
        // What the routes match: the path, without a query; an absolute-form target's path.
        { withHost("get /health?x=1 HTTP/1.1", "\r\n"), 0, "/health" },
        { withHost("GET /push/a?b HTTP/1.0", "\r\n"), 0, "/push/a" },
        { "GET / HTTP/1.0\r\n\r\n", 0, "/" },
        { withHost("GET http://127.0.0.1:9876/cards?x HTTP/1.1", "\r\n"), 0, "/cards" },
        { withHost("GET http://127.0.0.1:9876 HTTP/1.1", "\r\n"), 0, "/" },
        { withHost("GET http://127.0.0.1:9876?x HTTP/1.1", "\r\n"), 0, "/" },
        { withHost("OPTIONS * HTTP/1.1", "\r\n"), 0, "*" },
    };
    for (const auto &c : cases) {
        const auto out = HTTPRequestParser::parse(c.bytes, kPort);
        if (c.status == 0) {
            // Adding out.body to the failure message shows the error text if a case meant to parse
            // was refused.
            ASSERT_EQ(out.kind, Kind::request) << c.bytes << out.body;
            EXPECT_EQ(out.request.path, c.text) << c.bytes;
            continue;
        }
        ASSERT_EQ(out.kind, Kind::error) << c.bytes;
        EXPECT_EQ(out.status, c.status) << c.bytes;
        EXPECT_EQ(out.body, c.text) << c.bytes;
        // All of these refusals are plain text, unlike the JSON body of the 403 below.
        EXPECT_EQ(out.contentType, "text/plain");
    }
}

// Empty lines before the request line and lines that end in a bare LF, in any split: the head
// is read as if it had come with CR LF, and the body after it is exact.
TEST(HTTPRequestReader, TakesEmptyLinesFirstAndBareLineFeeds)
{
    // The request starts with three empty lines ending in CR LF, bare LF and CR LF. Several of its
    // own lines end in a bare LF, and a stray "POST" follows the five body bytes.
    const std::string request = "\r\n\n\r\nPOST /push/a?x HTTP/1.1\nHost: 127.0.0.1:9876\r\n"
                                "Content-Length: 5\n\nhelloPOST";
    for (std::size_t piece : { request.size(), std::size_t(1), std::size_t(3) }) {
        HTTPRequestParser parser;
        Progress progress = Progress::needMore;
        // The loop stops once progress leaves needMore, so bytes after the end of a request are
        // never appended.
        for (std::size_t at = 0; at < request.size() && progress == Progress::needMore; at += piece)
            progress = parser.append(std::string_view(request).substr(at, piece));
        ASSERT_EQ(progress, Progress::complete) << piece;
        // The leading empty lines are gone, every bare LF is now CR LF, and the stray bytes after
        // the body are cut off.
        EXPECT_EQ(parser.buffer(),
                  "POST /push/a?x HTTP/1.1\r\nHost: 127.0.0.1:9876\r\nContent-Length: 5\r\n\r\nhello");
        const auto out = HTTPRequestParser::parse(parser.buffer(), kPort);
        ASSERT_EQ(out.kind, Kind::request);
        EXPECT_EQ(out.request, (HTTPRequest { "POST", "/push/a", "hello" }));
    }
    // A head refused for its syntax is complete at once: its body is not waited for.
    HTTPRequestParser refused;
    // "X : y" is refused by parse, so append completes at the head instead of waiting for the nine
    // announced body bytes, which never come.
    EXPECT_EQ(refused.append("POST / HTTP/1.1\nHost: 127.0.0.1:9876\nX : y\nContent-Length: 9\n\n"),
              Progress::complete);
    EXPECT_EQ(HTTPRequestParser::parse(refused.buffer(), kPort).status, 400);
    // Endless empty lines count against the head's bound.
    HTTPRequestParser empty;
    Progress progress = Progress::needMore;
    for (int i = 0; i < 40000 && progress == Progress::needMore; ++i)
        progress = empty.append("\r\n");
    EXPECT_EQ(progress, Progress::headTooLarge);
    EXPECT_TRUE(empty.buffer().empty());
    // A bare CR ends no line and may stand nowhere in a head: refused at once, in any split,
    // whether or not the head's end came in the same read.
    const std::string bareCRs[] = {
        "GET /health HTTP/1.1\rHost: 127.0.0.1:9876\r\r",
        "POST / HTTP/1.1\r\x1b"
        "Content-Length: 99999999\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:9876\r\nX-A: b\rc\r\n\r\n",
    };
    for (const std::string &bareCR : bareCRs) {
        for (std::size_t piece : { bareCR.size(), std::size_t(1), std::size_t(16) }) {
            HTTPRequestParser parser;
            Progress progress = Progress::needMore;
            for (std::size_t at = 0; at < bareCR.size() && progress == Progress::needMore; at += piece)
                progress = parser.append(std::string_view(bareCR).substr(at, piece));
            // Feeding in 1-byte and 16-byte pieces puts the CR and its next byte in different
            // appends, and the answer is still malformed.
            EXPECT_EQ(progress, Progress::malformed) << piece << " " << bareCR;
        }
    }
}

TEST(HTTPRequestParse, BodyThatIsNotUtf8IsAbsent)
{
    // 0xC3 opens a two-byte UTF-8 sequence but 0x28 is not a continuation byte, so the request
    // stands but has no body.
    const auto out = HTTPRequestParser::parse(withHost("POST /push HTTP/1.1", "\r\n\xc3\x28"), kPort);
    ASSERT_EQ(out.kind, Kind::request);
    EXPECT_FALSE(out.request.body.has_value());
}

// Field name and value match in any case, while the shown cases only count exactly one space after
// the colon. OPTIONS to any path is still detected, so detection depends only on the field.
TEST(HTTPRequestParse, WebSocketDetection)
{
    struct Case
    {
        const char *header;
        bool upgrade;
    };
    const Case cases[] = {
        { "Upgrade: websocket", true },   { "UPGRADE: WebSocket", true },    { "Upgrade:websocket", false },
        { "Upgrade:  websocket", false }, { "X-Upgrade: websocket", false },
    };
    for (const auto &c : cases) {
        // Two frame bytes follow the head to check that they reach the upgrade unparsed.
        const std::string bytes = withHost("OPTIONS /anything HTTP/1.1", c.header) + "\r\n\r\n\x81\x85";
        const auto out = HTTPRequestParser::parse(bytes, kPort);
        EXPECT_EQ(out.kind == Kind::webSocket, c.upgrade) << c.header;
        if (c.upgrade) {
            EXPECT_EQ(out.upgrade.path, "/anything");
            // The upgrade's head excludes the blank line that ended it.
            EXPECT_EQ(out.upgrade.head, withHost("OPTIONS /anything HTTP/1.1", c.header));
            EXPECT_EQ(out.upgrade.remainder, "\x81\x85"); // frame bytes are handed over untouched
        }
    }
}

TEST(HTTPRequestParse, HostAndOriginGate)
{
    struct Case
    {
        const char *headers;
        bool allowed;
    };
    const Case cases[] = {
        { "Host: 127.0.0.1:9876\r\n", true },
        { "host: LOCALHOST:9876\r\n", true },
        { "Host: [::1]:9876\r\n", true },
        { "Host:\tlocalhost:9876 \r\nOrigin: http://127.0.0.1:9876\r\n", true },
        { "ORIGIN: http://LocalHost:9876\r\n", true },
        { "Host: localhost\r\n", false },
        { "Host: localhost:9877\r\n", false },
        { "Host: evil.example:9876\r\n", false },
        { "Host: \r\n", false },
        { "Origin: null\r\n", false },
        { "Origin: https://localhost:9876\r\n", false },
        { "Origin: http://evil.example\r\n", false },
        { "Origin: http://localhost:9876\r\nUpgrade: websocket\r\n", true },
        { "Origin: http://evil.example\r\nUpgrade: websocket\r\n", false },
    };
    for (const auto &c : cases) {
        // A case without its own Host field is sent with this server's.
        const std::string headers = std::string(c.headers);
        // A leading "\n" lets the search find a Host field on the first line too, and lowering the
        // case catches any spelling of the name.
        std::string lower = "\n" + headers;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool named = lower.find("\nhost:") != std::string::npos;
        const std::string bytes =
            "POST /push HTTP/1.1\r\n" + (named ? headers : std::string(kHost) + headers) + "\r\n{}";
        const auto out = HTTPRequestParser::parse(bytes, kPort);
        if (c.allowed) {
            EXPECT_NE(out.kind, Kind::error) << c.headers;
            continue;
        }
        ASSERT_EQ(out.kind, Kind::error) << c.headers;
        EXPECT_EQ(out.status, 403) << c.headers;
        EXPECT_EQ(out.contentType, "application/json");
        // The 403 body is JSON with an error status, a message starting "Forbidden" and a
        // timestamp, and it has no card.
        const auto body = json::parse(out.body);
        EXPECT_EQ(body["status"], "error");
        EXPECT_EQ(body["message"].get<std::string>().rfind("Forbidden", 0), 0u) << out.body;
        EXPECT_TRUE(body.contains("timestamp"));
        EXPECT_FALSE(body.contains("card"));
    }
}

TEST(HTTPResponseWriter, ByteLayout)
{
    // The fixed order is status line, Content-Type, Content-Length, Connection: close, then an
    // allowed origin built from the port, then the blank line and the body. The 15 is the byte
    // count of {"status":"ok"}.
    EXPECT_EQ(HTTPResponseWriter::build(200, "{\"status\":\"ok\"}", "application/json", 9876),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n"
              "Connection: close\r\nAccess-Control-Allow-Origin: http://127.0.0.1:9876\r\n\r\n"
              "{\"status\":\"ok\"}");
    // Length counts UTF-8 bytes; further header lines come after the fixed ones.
    EXPECT_EQ(HTTPResponseWriter::build(426, "", "text/plain", 1, "Sec-WebSocket-Version: 13\r\n"),
              "HTTP/1.1 426 Upgrade Required\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
              "Connection: close\r\nAccess-Control-Allow-Origin: http://127.0.0.1:1\r\n"
              "Sec-WebSocket-Version: 13\r\n\r\n");
    // "é" is two bytes in UTF-8, so the length is 2, not one character.
    EXPECT_NE(HTTPResponseWriter::build(400, "é", "text/plain", 1).find("Content-Length: 2\r\n"),
              std::string::npos);
    for (const auto &[code, phrase] :
         std::vector<std::pair<int, std::string>> { { 202, "Accepted" },
                                                    { 405, "Method Not Allowed" },
                                                    { 400, "Bad Request" },
                                                    { 403, "Forbidden" },
                                                    { 404, "Not Found" },
                                                    { 503, "Service Unavailable" } })
        EXPECT_EQ(HTTPResponseWriter::reasonPhrase(code), phrase);

    const PushResponse ok { "ok", "abc", std::nullopt, "2025-01-31T12:34:56Z" };
    // A field left as nullopt is left out of the JSON, not written as null.
    EXPECT_EQ(HTTPResponseWriter::pushResponseBody(ok),
              "{\"status\":\"ok\",\"card\":\"abc\",\"timestamp\":\"2025-01-31T12:34:56Z\"}");
    // Written directly, byte for byte as the json module writes the record.
    for (const std::string &text :
         { std::string("quote \" and \\ slash /"), std::string("tab\tnew\nline\x01\x7f"),
           std::string("caf\xc3\xa9 \xf0\x9f\x93\x88"), std::string("bad \xff\xfe utf-8"), std::string() }) {
        // The texts hold a quote, a backslash and a slash, control bytes and DEL, multi-byte
        // UTF-8, invalid UTF-8, and an empty string. The hand-written body must equal json::dump
        // on each of them.
        const PushResponse failure { "error", std::nullopt, text, "2025-01-31T12:34:56Z" };
        const PushResponse success { "ok", text, std::nullopt, text };
        EXPECT_EQ(HTTPResponseWriter::pushResponseBody(failure), json::dump(toJson(failure))) << text;
        EXPECT_EQ(HTTPResponseWriter::pushResponseBody(success), json::dump(toJson(success))) << text;
    }
}

TEST(HTTPRequestReader, ChunkedBodiesAreDecodedUnderTheSameBounds)
{
    // "Chunked" in mixed case is still recognised as the chunked coding.
    const std::string head =
        "POST /push/x HTTP/1.1\r\nHost: 127.0.0.1:9876\r\nTransfer-Encoding: Chunked\r\n\r\n";
    struct Case
    {
        const char *name;
        std::string body; // what follows the head
        Progress progress;
        std::string decoded; // when complete
    };
    // 0x1000001 is 16,777,217.
    const std::string huge = "1000001\r\n"; // one byte over 16 MiB announced by a single chunk
    const std::vector<Case> cases {
        { "curl from a pipe", "c\r\n{\"value\":1}\n\r\n0\r\n\r\n", Progress::complete, "{\"value\":1}\n" },
        { "lines ending in a bare LF", "5\nhello\n0\nX-Trailer: yes\n\n", Progress::complete, "hello" },
        { "a bare CR in a size line", "5\r;x\r\nhello\r\n0\r\n\r\n", Progress::malformed, "" },
        { "several chunks, extensions, trailers",
          "3;name=v\r\n{\"v\r\nC \r\nalue\":12345}\r\n0\r\nX-Trailer: yes\r\n\r\n", Progress::complete,
          "{\"value\":12345}" },
        { "upper-case hex", "1A\r\n" + std::string(26, 'z') + "\r\n0\r\n\r\n", Progress::complete,
          std::string(26, 'z') },
        { "bytes after the last chunk are not read", "1\r\na\r\n0\r\n\r\nGET / HTTP/1.1\r\n\r\n",
          Progress::complete, "a" },
        { "no final chunk yet", "1\r\na\r\n", Progress::needMore, "" },
        { "not hex", "zz\r\nab\r\n0\r\n\r\n", Progress::malformed, "" },
        { "empty size", "\r\n", Progress::malformed, "" },
        { "data longer than its size", "1\r\nab\r\n0\r\n\r\n", Progress::malformed, "" },
        { "size line without end", std::string(5000, '1'), Progress::malformed, "" },
        { "one chunk over the body bound", huge, Progress::tooLarge, "" },
        { "size past 64 bits", "10000000000000000\r\n", Progress::tooLarge, "" },
        { "chunks adding up past the body bound",
          "800000\r\n" + std::string(0x800000, 'a') + "\r\n800001\r\n", Progress::tooLarge, "" },
        { "trailers past the head bound", "0\r\nX: " + std::string(70 * 1024, 't'), Progress::headTooLarge,
          "" },
    };
    // Each body is checked for its progress, for staying within the memory bound, and, when
    // complete, for the decoded body parse returns.
    for (const auto &c : cases) {
        // At once, and in 7-byte pieces: the split never matters.
        for (std::size_t piece : { c.body.size() + 1, std::size_t(7) }) {
            HTTPRequestParser parser;
            Progress progress = parser.append(head);
            for (std::size_t at = 0; at < c.body.size() && progress == Progress::needMore; at += piece)
                progress = parser.append(std::string_view(c.body).substr(at, piece));
            EXPECT_EQ(progress, c.progress) << c.name << " piece " << piece;
            // Even while refusing, the buffer never holds more than the head, the body cap and 64
            // KiB of slack.
            EXPECT_LE(parser.bufferedBytes(), head.size() + HTTPRequestParser::kMaxBodyBytes + 64 * 1024)
                << c.name;
            if (progress != Progress::complete)
                continue;
            const auto outcome = HTTPRequestParser::parse(parser.buffer(), kPort);
            ASSERT_EQ(outcome.kind, Kind::request) << c.name;
            EXPECT_EQ(outcome.request.body, c.decoded) << c.name << " piece " << piece;
        }
    }
    // Any other transfer coding cannot be read: 400 "Invalid request".
    HTTPRequestParser gzip;
    // "gzip, chunked" completes with the head alone, so no body is waited for, and parse refuses
    // it.
    EXPECT_EQ(gzip.append(withHost("POST /push HTTP/1.1", "Transfer-Encoding: gzip, chunked\r\n\r\nxx")),
              Progress::complete);
    const auto outcome = HTTPRequestParser::parse(gzip.buffer(), kPort);
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.status, 400);
    EXPECT_EQ(outcome.body, "Invalid request");
}

TEST(HTTPRequestReader, ExpectContinueIsAskedForOnceBeforeTheBody)
{
    // Expect's value matches in any case.
    HTTPRequestParser waiting;
    EXPECT_EQ(
        waiting.append(withHost("POST /push HTTP/1.1", "Expect: 100-Continue\r\nContent-Length: 2\r\n\r\n")),
        Progress::needMore);
    // Continue is offered only once, and only while the head asked for it and no body byte has
    // come.
    EXPECT_TRUE(waiting.takeContinueRequest());
    EXPECT_FALSE(waiting.takeContinueRequest());
    EXPECT_EQ(waiting.append("{}"), Progress::complete);

    HTTPRequestParser eager; // sent its body without waiting
    EXPECT_EQ(
        eager.append(withHost("POST /push HTTP/1.1", "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n{}")),
        Progress::needMore);
    // Two of the four body bytes came with the head, so no continue is asked for.
    EXPECT_FALSE(eager.takeContinueRequest());

    HTTPRequestParser plain;
    plain.append(withHost("POST /push HTTP/1.1", "Content-Length: 2\r\n\r\n"));
    EXPECT_FALSE(plain.takeContinueRequest());

    // The head alone decides these answers.
    EXPECT_FALSE(HTTPRequestParser::headError("POST /push HTTP/1.1\r\nHost: localhost:9876", kPort));
    const auto forbidden = HTTPRequestParser::headError("POST /push HTTP/1.1\r\nHost: evil.example", kPort);
    ASSERT_TRUE(forbidden);
    EXPECT_EQ(forbidden->status, 403);
}
