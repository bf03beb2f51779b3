#pragma once

// Reads one HTTP/1.1 request from a byte stream and parses it. Pure: no sockets, so the
// reader is tested and fuzzed on plain bytes. Each connection carries exactly one request:
// a body ends after its announced length, and whatever follows it is not read.
// A chunked body is decoded as it arrives, under the same bounds as any other; a client
// that asks for "100-continue" is told when to send its body.

#include "push/HTTPRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

class HTTPRequestParser
{
public:
    // Bounds that keep one local client from holding unbounded memory.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
    static constexpr std::int64_t kMaxBodyBytes = 16 * 1024 * 1024;

    enum class Progress {
        needMore, // keep reading
        complete, // hand buffer() to parse()
        tooLarge, // the body passes its bound: answer 413 "Request too large" and close
        headTooLarge, // the head (or a chunked body's trailers) passes its bound: 431
        // A chunked body that breaks its framing, or a Content-Length that is no plain decimal
        // number or disagrees with another: answer 400 "Invalid request".
        malformed,
    };
    // Longest chunk-size line (with its extensions) of a chunked body.
    static constexpr std::size_t kMaxChunkLineBytes = 4096;

    // Appends one received chunk. Once decided, further chunks are ignored. A head that breaks
    // the message syntax is complete at once, without its body: parse() answers it.
    Progress append(std::string_view chunk);
    // The peer finished sending. True when a head is there but not the whole body: the
    // request is incomplete, answered without being handled; false means close without an answer.
    bool finish();

    Progress progress() const { return m_progress; }
    // The head, CR LF CR LF and the body; a chunked body is here decoded. The head's lines end
    // in CR LF here even when the client ended them with a bare LF.
    const std::string &buffer() const { return m_buffer; }
    // Memory held for this request so far.
    std::size_t bufferedBytes() const { return m_buffer.size() + m_raw.size(); }
    bool hasHead() const { return m_headEnd != std::string::npos; }
    // Once the head is there, the bytes its body takes: the announced length, or for a chunked
    // body what arrived of it so far.
    std::size_t bodyBytes() const;
    // Once the head is there, the bytes of its body held so far (a chunked body's partly as
    // they came).
    std::size_t bodyReceived() const;
    // True once, when the head has arrived with "Expect: 100-continue" and the body has not:
    // the server then answers "100 Continue" (or its error for the head, at once).
    bool takeContinueRequest();

    // The body length that the "Content-Length:" lines announce (name in any case, no space
    // before the colon); 0 without one. Nothing when a value is not digits alone or does not
    // fit, or when two lines disagree: the body's end is then unknown.
    static std::optional<std::int64_t> expectedBodyLength(std::string_view head);
    // The value of the first header line named `lowerNameColon` (lower case, colon included;
    // the name matched in any case), without surrounding spaces and tabs.
    static std::optional<std::string_view> headerValue(std::string_view head, std::string_view lowerNameColon);
    // The key of the first "Sec-WebSocket-Key:" line (name in any case): the text after the
    // line's last colon, without surrounding spaces and tabs.
    static std::optional<std::string> webSocketKey(std::string_view head);

    // The WebSocket handshake, handed over whole: the head as text plus any bytes that
    // arrived after it (possibly the client's first frames).
    struct Upgrade
    {
        std::string method;
        std::string path;
        std::string head; // the bytes before CR LF CR LF, valid UTF-8
        std::string remainder; // raw bytes after CR LF CR LF
    };

    // What the server does with a complete buffer.
    struct Outcome
    {
        enum class Kind { request, webSocket, error };
        Kind kind = Kind::error;
        HTTPRequest request; // Kind::request
        Upgrade upgrade; // Kind::webSocket
        // Kind::error: the answer to send.
        int status = 0;
        std::string body;
        std::string contentType;
    };

    // Parses a complete request (a buffer() the reader completed) received on a server
    // listening on `port`; the port decides which Host and Origin values are accepted.
    static Outcome parse(std::string_view bytes, std::uint16_t port);
    // parse() of the complete buffer, moving the body out instead of copying it; the parser is
    // left empty.
    Outcome take(std::uint16_t port);
    // The error answer a head alone already decides (encoding, message syntax, Host, Origin,
    // transfer coding), or nothing when the head is acceptable.
    static std::optional<Outcome> headError(std::string_view head, std::uint16_t port);

private:
    enum class Chunk { size, data, dataEnd, trailers };

    Progress decodeChunks();

    std::string m_buffer;
    Progress m_progress = Progress::needMore;
    std::size_t m_headEnd = std::string::npos; // index of CR LF CR LF once found
    bool m_started = false; // the request line has begun
    std::size_t m_skipped = 0; // empty lines before it
    std::int64_t m_expectedBody = 0;
    bool m_lengthAnnounced = false;
    bool m_expectsContinue = false;
    bool m_chunked = false;
    std::string m_raw; // chunked bytes received and not yet decoded
    Chunk m_chunk = Chunk::size;
    std::uint64_t m_chunkLeft = 0;
    std::size_t m_trailerBytes = 0;
};

} // namespace quillpane
