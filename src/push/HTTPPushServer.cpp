#include "push/HTTPPushServer.h"

#include "model/ConsoleLog.h"
#include "push/HTTPResponseWriter.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace quillpane {

namespace {
// Each read takes at most this much; Qt buffers no more than this per socket either.
constexpr qint64 kReadChunk = 65536;
// After running out of descriptors, accepting resumes this much later.
constexpr std::chrono::milliseconds kAcceptRetry { 100 };
} // namespace

HTTPPushServer::HTTPPushServer(std::uint16_t port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
}

HTTPPushServer::~HTTPPushServer()
{
    stop();
}

bool HTTPPushServer::start(std::string *error)
{
    if (m_listener)
        return true;
    auto *listener = new QTcpServer(this);
    // A burst of clients must not wait for the kernel's retry of a full queue; the kernel caps
    // this at its own maximum.
    listener->setListenBacklogSize(std::numeric_limits<int>::max());
    // Loopback only: nothing outside this machine can connect.
    if (!listener->listen(QHostAddress(QHostAddress::LocalHost), m_port)) {
        if (error)
            *error = listener->errorString().toStdString();
        delete listener;
        return false;
    }
    m_listener = listener;
    m_port = listener->serverPort();
    connect(listener, &QTcpServer::newConnection, this, &HTTPPushServer::handleNewConnection);
    connect(listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError socketError) {
        if (socketError == QAbstractSocket::SocketResourceError) {
            // Out of descriptors for now (Qt paused accepting): try again shortly, still running.
            QTimer::singleShot(kAcceptRetry, this, [this] {
                if (m_listener)
                    m_listener->resumeAccepting();
            });
            return;
        }
        const QString error = m_listener ? m_listener->errorString() : QString();
        printLine("HTTP server failed: " + error.toStdString());
        m_isRunning = false;
    });
    m_isRunning = true;
    return true;
}

void HTTPPushServer::stop()
{
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto &[socket, connection] : connections) {
        socket->disconnect(this);
        connection->timer->stop();
        socket->abort();
        socket->deleteLater();
    }
    m_isRunning = false;
}

void HTTPPushServer::handleNewConnection()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        socket->setParent(this);
        if (!makeRoom()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kReadChunk);

        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->serial = m_nextSerial++;
        connection->timer = new QTimer(socket);
        connection->timer->setSingleShot(true);
        connect(connection->timer, &QTimer::timeout, this, [this, socket] {
            // Too slow to deliver its request (or to take its answer): drop it unanswered.
            const auto it = m_connections.find(socket);
            if (it == m_connections.end() || it->second->longLived)
                return;
            it->second->handedOver = true; // what arrived so far is not a request to handle
            socket->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receiveRequest(socket); });
        connect(socket, &QTcpSocket::readChannelFinished, this,
                [this, socket] { handlePeerFinished(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { removeConnection(socket); });
        restartTimer(*connection);
        m_connections.emplace(socket, std::move(connection));

        // Bytes may already be waiting, and the peer may already have gone.
        if (socket->bytesAvailable() > 0)
            receiveRequest(socket);
        if (socket->state() == QAbstractSocket::UnconnectedState)
            removeConnection(socket);
    }
}

void HTTPPushServer::receiveRequest(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second->handedOver)
        return;
    Connection &connection = *it->second;
    while (socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadChunk);
        if (chunk.isEmpty())
            return;
        const auto progress = connection.parser.append(std::string_view(chunk.constData(), chunk.size()));
        account(connection);
        if (m_bufferedBytes > m_bufferLimit) {
            enforceBufferLimit(); // may answer and close this very connection
            if (m_connections.find(socket) == m_connections.end() || connection.handedOver)
                return;
        }
        switch (progress) {
        case HTTPRequestParser::Progress::NeedMore:
            if (connection.parser.takeContinueRequest()) {
                const std::string &buffer = connection.parser.buffer();
                const std::string_view head(buffer.data(), buffer.find("\r\n\r\n"));
                if (auto error = HTTPRequestParser::headError(head, m_port)) {
                    // Refused before the client sends its body.
                    connection.handedOver = true;
                    sendResponse(HTTPConnection(this, socket), error->status, error->body, error->contentType);
                    return;
                }
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            break;
        case HTTPRequestParser::Progress::TooLarge:
            connection.handedOver = true;
            sendResponse(HTTPConnection(this, socket), 400, "Request too large", "text/plain");
            return; // the connection may be gone now
        case HTTPRequestParser::Progress::Malformed:
            connection.handedOver = true;
            sendResponse(HTTPConnection(this, socket), 400, "Invalid request", "text/plain");
            return;
        case HTTPRequestParser::Progress::Complete:
            parseRequest(socket);
            return;
        }
    }
}

void HTTPPushServer::handlePeerFinished(QTcpSocket *socket)
{
    receiveRequest(socket);
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second->handedOver)
        return;
    // A head that arrived is handled with whatever body came; without one there is
    // nothing to answer.
    if (it->second->parser.finish())
        parseRequest(socket);
}

void HTTPPushServer::parseRequest(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection &connection = *it->second;
    connection.handedOver = true;
    auto outcome = HTTPRequestParser::parse(connection.parser.buffer(), m_port);
    connection.parser = HTTPRequestParser(); // the request lives on in outcome
    account(connection);

    const HTTPConnection handle(this, socket);
    switch (outcome.kind) {
    case HTTPRequestParser::Outcome::Kind::Error:
        sendResponse(handle, outcome.status, outcome.body, outcome.contentType);
        return;
    case HTTPRequestParser::Outcome::Kind::WebSocket:
        if (auto handler = m_webSocketHandler)
            handler(outcome.upgrade, handle);
        else
            sendResponse(handle, 404, "Not found", "text/plain");
        return;
    case HTTPRequestParser::Outcome::Kind::Request:
        if (auto handler = m_routeHandler)
            handler(outcome.request, handle);
        else
            sendResponse(handle, 404, "Not found", "text/plain");
        return;
    }
}

void HTTPPushServer::sendResponse(const HTTPConnection &handle, int status, std::string_view body,
                                  std::string_view contentType)
{
    Connection *connection = find(handle);
    if (!connection || connection->answered)
        return;
    connection->answered = true;
    connection->longLived = false;
    QTcpSocket *socket = connection->socket;
    if (socket->state() != QAbstractSocket::ConnectedState)
        return; // the peer is gone; nothing can be delivered
    restartTimer(*connection); // bounds how long an unread answer keeps the connection
    const std::string bytes = HTTPResponseWriter::build(status, body, contentType, m_port);
    socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket->flush();
    socket->disconnectFromHost(); // closes once the answer is written
}

void HTTPPushServer::sendPushResponse(const HTTPConnection &connection, int status,
                                      const PushResponse &response)
{
    sendResponse(connection, status, HTTPResponseWriter::pushResponseBody(response), "application/json");
}

void HTTPPushServer::setLongLived(const HTTPConnection &handle, bool longLived)
{
    if (Connection *connection = find(handle)) {
        connection->longLived = longLived;
        restartTimer(*connection);
    }
}

bool HTTPPushServer::isOpen(const HTTPConnection &handle) const
{
    const Connection *connection = find(handle);
    return connection && connection->socket->state() == QAbstractSocket::ConnectedState;
}

void HTTPPushServer::removeConnection(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->second->timer->stop();
    m_bufferedBytes -= it->second->accounted;
    m_connections.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
}

bool HTTPPushServer::makeRoom()
{
    if (m_connections.size() < m_connectionLimit)
        return true;
    Connection *oldest = nullptr;
    for (auto &[socket, connection] : m_connections) {
        if (!connection->handedOver && (!oldest || connection->serial < oldest->serial))
            oldest = connection.get();
    }
    if (!oldest)
        return false;
    QTcpSocket *socket = oldest->socket;
    oldest->handedOver = true; // what arrived is no request to handle
    socket->abort(); // its disconnected signal removes it
    removeConnection(socket);
    return m_connections.size() < m_connectionLimit;
}

void HTTPPushServer::account(Connection &connection)
{
    const std::size_t now = connection.parser.bufferedBytes();
    m_bufferedBytes = m_bufferedBytes - connection.accounted + now;
    connection.accounted = now;
}

void HTTPPushServer::enforceBufferLimit()
{
    while (m_bufferedBytes > m_bufferLimit) {
        Connection *largest = nullptr;
        for (auto &[socket, connection] : m_connections) {
            if (!connection->handedOver && (!largest || connection->accounted > largest->accounted))
                largest = connection.get();
        }
        if (!largest || largest->accounted == 0)
            return;
        largest->handedOver = true;
        largest->parser = HTTPRequestParser();
        account(*largest);
        sendResponse(HTTPConnection(this, largest->socket), 503, "Server busy", "text/plain");
    }
}

void HTTPPushServer::restartTimer(Connection &connection)
{
    if (connection.longLived)
        connection.timer->stop();
    else
        connection.timer->start(m_requestTimeout);
}

HTTPPushServer::Connection *HTTPPushServer::find(const HTTPConnection &handle) const
{
    if (handle.m_server != this || !handle.m_socket)
        return nullptr;
    const auto it = m_connections.find(handle.m_socket.data());
    return it == m_connections.end() ? nullptr : it->second.get();
}

} // namespace quillpane
