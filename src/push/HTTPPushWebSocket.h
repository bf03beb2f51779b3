#pragma once

// The WebSocket side of the loopback HTTP server: answers the handshake, then reads frames
// on the upgraded connection and answers each JSON command (push, list, subscribe,
// unsubscribe) with one text frame. Pings get pongs, a close is answered with a close, and
// a message over the size bound (1009) or a frame that breaks the framing rules (1002)
// closes the connection. Upgraded connections and the bytes they buffer are capped.

#include "model/records/WebSocketMessage.h"
#include "push/HTTPRequestParser.h"
#include "push/PushListener.h"
#include "push/WebSocketCodec.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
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

    // Past this many upgraded connections a handshake is answered 503.
    static constexpr std::size_t kMaxConnections = 256;
    // Frame and message bytes held across all connections; past it the connection holding
    // the most is closed with 1013 (try again later).
    static constexpr std::size_t kMaxBufferedBytes = 128 * 1024 * 1024;
    // After the server closes a connection it reads and drops what the peer still sends,
    // so the peer reads the close instead of a reset, within these bounds.
    static constexpr std::size_t kMaxDrainBytes = 64 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDrainTime { 3000 };

    // Installs itself as the server's WebSocket handler; must not outlive the server.
    HTTPPushWebSocket(HTTPPushServer &server, CardIdentifiers cardIdentifiers, QObject *parent = nullptr);
    ~HTTPPushWebSocket() override;

    void setOnDataReceived(PushListener::Handler handler) { m_onDataReceived = std::move(handler); }
    // Tried first for every push; what it settles is not handed to the handler.
    void setPushOffer(PushListener::Offer offer) { m_pushOffer = std::move(offer); }

    // Answers the handshake (400 "Missing WebSocket key" without a key) and takes the
    // connection over; bytes that came with the head are the first frame bytes.
    void upgradeWebSocket(const HTTPRequestParser::Upgrade &upgrade, const HTTPConnection &connection);
    // The reply text for one message, or nothing when the message gets no reply.
    std::optional<std::string> handleWebSocketMessage(std::string_view text);

    // Upgraded connections still open.
    std::size_t connectionCount() const { return m_webSocketConnections.size(); }
    // Frame and message bytes currently held across all connections.
    std::size_t bufferedBytes() const { return m_bufferedBytes; }
    void setBufferLimit(std::size_t bytes) { m_bufferLimit = bytes; }

    static std::string handshakeResponse(std::string_view key);

private:
    struct Session
    {
        QPointer<QTcpSocket> socket;
        WebSocketCodec codec;
        bool closing = false; // a close was sent: nothing more is read or answered
        std::size_t accounted = 0; // this session's share of m_bufferedBytes
        std::size_t drained = 0; // bytes dropped since the server's close
        std::uint64_t id = 0; // order of upgrade: a late decoding finds its own session only
        bool decoding = false; // a message is being decoded: the next ones wait for its reply
        // The message under way's share of the server's body budget, until its reply.
        std::size_t budgeted = 0;
        bool waitingForBudget = false; // not read until the message fits
        std::uint64_t budgetTicket = 0;
        std::uint64_t budgetWatch = 0; // the budget watches the message arriving
        std::uint64_t messagesDone = 0;
    };

    // A message's text decoded (none: no JSON of a message); safe on any thread.
    static std::optional<WebSocketMessage> decodeMessage(std::string_view text);
    std::optional<std::string> answerMessage(std::optional<WebSocketMessage> message, std::size_t bytes);
    void answerDecoded(QTcpSocket *socket, std::uint64_t id, std::optional<WebSocketMessage> message,
                       std::size_t bytes);

    void receiveWebSocketFrames(QTcpSocket *socket);
    // Takes the share of the message under way; false when the session is not to be read now.
    // One that waits for room past the server's request time-out is closed with 1013.
    bool claimBudget(Session &session);
    // The message under way holds its share: it must come whole within the server's request
    // time-out, and not stall while others wait for room, or the connection is closed with 1013
    // (try again later), giving the share back.
    void holdShare(Session &session);
    void releaseBudget(Session &session);
    void sendFrame(Session &session, std::uint8_t opcode, std::string_view payload);
    // Answers the peer's close: the connection ends once the echo is written.
    void closeSession(Session &session, std::string_view closePayload);
    // The server's own close: the peer may still be writing, so its bytes are drained first.
    void failSession(Session &session, std::string_view closePayload);
    void drain(Session &session);
    void account(Session &session);
    void forget(QTcpSocket *socket);
    void enforceBufferLimit();

    HTTPPushServer &m_server;
    CardIdentifiers m_cardIdentifiers;
    PushListener::Handler m_onDataReceived;
    PushListener::Offer m_pushOffer;
    std::unordered_map<QTcpSocket *, std::unique_ptr<Session>> m_webSocketConnections;
    std::size_t m_bufferedBytes = 0;
    std::size_t m_bufferLimit = kMaxBufferedBytes;
    std::uint64_t m_nextSessionId = 1;
};

} // namespace quillpane
