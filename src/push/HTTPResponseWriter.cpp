/*
 * Builds the bytes of HTTP responses and the JSON bodies for push answers. build() calls head()
 * for the status line and header fields, then appends the body. pushResponseBody() writes a
 * PushResponse's fields in a fixed order (status, optional card, optional message, timestamp), and
 * appendJsonString() quotes each value.
 */
#include "push/HTTPResponseWriter.h"

#include "model/Json.h"
#include "model/records/PushResponse.h"

#include <algorithm>

namespace quillpane {

namespace {

// Appends `text` as a JSON string, exactly as json::dump writes one.
void appendJsonString(std::string &out, const std::string &text)
{
    // Printable ASCII other than a quote or backslash needs no escaping, so such text is wrapped
    // in quotes directly (ok becomes "ok"). Any control byte, non-ASCII byte, quote or backslash
    // sends the whole string through json::dump instead.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\';
    });
    if (!plain) {
        out += json::dump(Json(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

} // namespace

std::string_view HTTPResponseWriter::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // A status with no case here still gets a status line, with this phrase.
        return "Unknown";
    }
}

std::string HTTPResponseWriter::build(int status, std::string_view body, std::string_view contentType,
                                      std::uint16_t port, std::string_view extraHeaders)
{
    // Content-Length comes from body.size(), so the head always matches the body it is sent with.
    std::string out = head(status, body.size(), contentType, port, extraHeaders);
    out.reserve(out.size() + body.size());
    out += body;
    return out;
}

std::string HTTPResponseWriter::head(int status, std::size_t bodySize, std::string_view contentType,
                                     std::uint16_t port, std::string_view extraHeaders)
{
    std::string out;
    out.reserve(160 + extraHeaders.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += reasonPhrase(status);
    out += "\r\nContent-Type: ";
    out += contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(bodySize);
    out += "\r\nConnection: close\r\nAccess-Control-Allow-Origin: http://127.0.0.1:";
    out += std::to_string(port);
    out += "\r\n";
    // extraHeaders goes in as is, so each of its lines must already end in CR LF; the CR LF after
    // it is the head's empty line.
    out += extraHeaders;
    out += "\r\n";
    return out;
}

std::string HTTPResponseWriter::pushResponseBody(const PushResponse &response)
{
    // Written directly, as the json module would write the record: every push is answered
    // with one, and a tree built only to be written out cost more than the rest of the answer.
    std::string out;
    // An estimate: 64 bytes for the keys and punctuation plus the raw values. Escaped text may
    // need more, which only makes the string grow.
    out.reserve(64 + response.status.size() + response.timestamp.size() + response.card.value_or("").size() +
                response.message.value_or("").size());
    out += "{\"status\":";
    appendJsonString(out, response.status);
    // A missing card or message is left out of the object entirely rather than written as null.
    if (response.card) {
        out += ",\"card\":";
        appendJsonString(out, *response.card);
    }
    if (response.message) {
        out += ",\"message\":";
        appendJsonString(out, *response.message);
    }
    out += ",\"timestamp\":";
    appendJsonString(out, response.timestamp);
    out += '}';
    return out;
}

} // namespace quillpane
