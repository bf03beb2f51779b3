#pragma once

// A handle on one accepted connection of HTTPPushServer, passed to the route and WebSocket
// handlers. Copyable; it goes stale (isOpen() false, sends ignored) once the connection
// is closed or the server is gone, so an answer produced later is safe to send. The
// answer and setLongLived() may come from any thread; isOpen() and socket() are for the
// server's thread.

#include "push/ResponseBody.h"

#include <QPointer>

#include <cstdint>

#include <string>
#include <string_view>

class QTcpSocket;

namespace quillpane {

class HTTPPushServer;
struct PushResponse;


class HTTPConnection
{
public:
    HTTPConnection() = default;

    bool isOpen() const;
    // Writes the answer and closes the connection. Only the first answer is sent. The body
    // is taken whole (a large one is moved in, not copied). `extraHeaders`: whole header
    // lines, each ending in CR LF.
    void sendResponse(int status, std::string body, std::string_view contentType,
                      std::string_view extraHeaders = {}) const;
    void sendResponse(int status, ResponseBody body, std::string_view contentType,
                      std::string_view extraHeaders = {}) const;
    void sendPushResponse(int status, const PushResponse &response) const;
    // A long-lived connection (upgraded to WebSocket, or waiting for an answer computed
    // later) is exempt from the request time-out.
    void setLongLived(bool longLived) const;
    // The request handed on is a read, with no effect to lose: at the connection cap, when no
    // other place can give way, it may be answered 503 with Retry-After and this JSON body to let
    // a newcomer in (its own answer, when it comes, is dropped).
    void allowBusyAnswer(std::string jsonBody) const;
    // The connection as a socket, for the WebSocket layer that takes it over after the
    // handshake; null once the connection is gone.
    QTcpSocket *socket() const;

    bool operator==(const HTTPConnection &other) const;

private:
    friend class HTTPPushServer;
    HTTPConnection(HTTPPushServer *server, std::uint64_t id);

    QPointer<HTTPPushServer> m_server;
    std::uint64_t m_id = 0;
};

} // namespace quillpane
