#include "push/HTTPConnection.h"

#include "push/HTTPPushServer.h"

namespace quillpane {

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
