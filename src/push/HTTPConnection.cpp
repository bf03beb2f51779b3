#include "push/HTTPConnection.h"

#include "platform/RunLater.h"
#include "push/HTTPPushServer.h"
#include "push/HTTPResponseWriter.h"

#include <QThread>

#include <string>

namespace quillpane {

namespace {
// An answer may be computed on another thread (the card store's) than the server's, where
// the connection lives: it is handed over, and dropped with the server if that goes first.
// Reading m_server there is safe by construction: the server is destroyed on its own thread
// while the main thread waits in LocalPushServer::onHttpThread.
bool onServerThread(const HTTPPushServer *server)
{
    return server->thread() == QThread::currentThread();
}
} // namespace

HTTPConnection::HTTPConnection(HTTPPushServer *server, std::uint64_t id)
    : m_server(server)
    , m_id(id)
{
}

bool HTTPConnection::operator==(const HTTPConnection &other) const
{
    return m_server == other.m_server && m_id == other.m_id;
}

QTcpSocket *HTTPConnection::socket() const
{
    return m_server ? m_server->takeSocket(*this) : nullptr;
}

bool HTTPConnection::isOpen() const
{
    return m_server && m_server->isOpen(*this);
}

void HTTPConnection::sendResponse(int status, std::string body, std::string_view contentType,
                                  std::string_view extraHeaders) const
{
    sendResponse(status, ResponseBody(std::move(body)), contentType, extraHeaders);
}

void HTTPConnection::sendResponse(int status, ResponseBody body, std::string_view contentType,
                                  std::string_view extraHeaders) const
{
    HTTPPushServer *server = m_server.data();
    if (!server)
        return;
    if (onServerThread(server))
        return server->sendResponse(*this, status, std::move(body), contentType, extraHeaders);
    runLater(server, [server, handle = *this, status, body = std::move(body), type = std::string(contentType),
                      headers = std::string(extraHeaders)]() mutable {
        server->sendResponse(handle, status, std::move(body), type, headers);
    });
}

void HTTPConnection::sendPushResponse(int status, const PushResponse &response) const
{
    sendResponse(status, HTTPResponseWriter::pushResponseBody(response), "application/json");
}

void HTTPConnection::setLongLived(bool longLived) const
{
    HTTPPushServer *server = m_server.data();
    if (!server)
        return;
    if (onServerThread(server))
        return server->setLongLived(*this, longLived);
    runLater(server, [server, handle = *this, longLived] { server->setLongLived(handle, longLived); });
}

void HTTPConnection::allowBusyAnswer(std::string jsonBody) const
{
    HTTPPushServer *server = m_server.data();
    if (!server)
        return;
    if (onServerThread(server))
        return server->allowBusyAnswer(*this, std::move(jsonBody));
    runLater(server, [server, handle = *this, body = std::move(jsonBody)]() mutable {
        server->allowBusyAnswer(handle, std::move(body));
    });
}

} // namespace quillpane
