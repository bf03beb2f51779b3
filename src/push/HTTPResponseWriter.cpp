#include "push/HTTPResponseWriter.h"

#include "model/Json.h"
#include "model/records/PushResponse.h"

namespace quillpane {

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
    case 426:
        return "Upgrade Required";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

std::string HTTPResponseWriter::build(int status, std::string_view body, std::string_view contentType,
                                      std::uint16_t port, std::string_view extraHeaders)
{
    std::string out;
    out.reserve(160 + extraHeaders.size() + body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += reasonPhrase(status);
    out += "\r\nContent-Type: ";
    out += contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(body.size());
    out += "\r\nConnection: close\r\nAccess-Control-Allow-Origin: http://127.0.0.1:";
    out += std::to_string(port);
    out += "\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

std::string HTTPResponseWriter::pushResponseBody(const PushResponse &response)
{
    try {
        return json::dump(toJson(response));
    } catch (const std::exception &) {
        return "{}";
    }
}

} // namespace quillpane
