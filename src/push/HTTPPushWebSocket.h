#pragma once

// The WebSocket side of the loopback HTTP server: answers the handshake, then reads frames
// on the upgraded connection and answers each JSON command (push, list, subscribe,
// unsubscribe) with one text frame. Pings get pongs, a close is answered with a close, and
// a message over the size bound closes the connection.

#include "push/HTTPRequestParser.h"
#include "push/PushListener.h"
#include "push/WebSocketCodec.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTcpSocket;

namespace quillpane {

class HTTPConnection;
class HTTPPushServer;

class HTTPPushWebSocket : public QObject
{
    Q_OBJECT
public:
    using CardIdentifiers = std::function<std::vector<std::string>()>;

    // Installs itself as the server's WebSocket handler; must not outlive the server.
    HTTPPushWebSocket(HTTPPushServer &server, CardIdentifiers cardIdentifiers, QObject *parent = nullptr);
    ~HTTPPushWebSocket() override;

    void setOnDataReceived(PushListener::Handler handler) { m_onDataReceived = std::move(handler); }

    // Answers the handshake (400 "Missing WebSocket key" without a key) and takes the
    // connection over; bytes that came with the head are the first frame bytes.
    void upgradeWebSocket(const HTTPRequestParser::Upgrade &upgrade, const HTTPConnection &connection);
    // The reply text for one message, or nothing when the message gets no reply.
    std::optional<std::string> handleWebSocketMessage(std::string_view text);

    // Upgraded connections still open.
    std::size_t connectionCount() const { return m_webSocketConnections.size(); }

    static std::string handshakeResponse(std::string_view key);

private:
    struct Session
    {
        QPointer<QTcpSocket> socket;
        WebSocketCodec codec;
        bool closing = false; // a close was sent: nothing more is read or answered
    };

    void receiveWebSocketFrames(QTcpSocket *socket);
    void sendFrame(Session &session, std::uint8_t opcode, std::string_view payload);
    void closeSession(Session &session, std::string_view closePayload);

    HTTPPushServer &m_server;
    CardIdentifiers m_cardIdentifiers;
    PushListener::Handler m_onDataReceived;
    std::unordered_map<QTcpSocket *, std::unique_ptr<Session>> m_webSocketConnections;
};

} // namespace quillpane
