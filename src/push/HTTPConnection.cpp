#include "push/HTTPConnection.h"

#include "push/HTTPPushServer.h"

namespace quillpane {

HTTPConnection::HTTPConnection(HTTPPushServer *server, QTcpSocket *socket)
    : m_server(server)
    , m_socket(socket)
{
}

bool HTTPConnection::isOpen() const
{
    return m_server && m_server->isOpen(*this);
}

void HTTPConnection::sendResponse(int status, std::string_view body, std::string_view contentType) const
{
    if (m_server)
        m_server->sendResponse(*this, status, body, contentType);
}

void HTTPConnection::sendPushResponse(int status, const PushResponse &response) const
{
    if (m_server)
        m_server->sendPushResponse(*this, status, response);
}

void HTTPConnection::setLongLived(bool longLived) const
{
    if (m_server)
        m_server->setLongLived(*this, longLived);
}

} // namespace quillpane
