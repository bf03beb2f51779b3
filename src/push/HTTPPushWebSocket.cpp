/*
 * Turns upgraded connections of the push server into WebSocket sessions. upgradeWebSocket answers
 * the handshake and registers a Session keyed by its socket. receiveWebSocketFrames then feeds
 * socket bytes into that session's codec and acts on each event the codec yields. Before the bytes
 * of a large message are read, it claims a share of the server's body budget (claimBudget,
 * holdShare, releaseBudget), and big payloads are decoded on the server's worker, with
 * answerDecoded resuming the read. account keeps m_bufferedBytes equal to the sum of the codecs'
 * buffers, and every deferred callback finds its session again by socket and id, since the session
 * may have been forgotten meanwhile.
 */
#include "push/HTTPPushWebSocket.h"

#include "model/Json.h"
#include "model/Text.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "model/records/PushText.h"
#include "push/HTTPConnection.h"
#include "push/HTTPPushServer.h"
#include "push/HTTPResponseWriter.h"

#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace quillpane {

namespace {
// Both the size of each read and the socket's read buffer, so each chunk is appended and accounted
// before the next is taken.
constexpr qint64 kReadChunk = 65536;
// With 64 KiB chunks, one socket gets about 1 MiB per turn before the loop yields to the event
// loop.
constexpr int kReadsPerTurn = 16;
// Close status codes of RFC 6455 section 7.4.1.
constexpr std::string_view kCloseNormal = "\x03\xE8"; // 1000
constexpr std::string_view kCloseProtocolError = "\x03\xEA"; // 1002
constexpr std::string_view kCloseInvalidPayload = "\x03\xEF"; // 1007
constexpr std::string_view kCloseTooBig = "\x03\xF1"; // 1009
constexpr std::string_view kCloseTryAgainLater = "\x03\xF5"; // 1013

std::string replyText(const Json &value)
{
    return json::dump(value);
}
} // namespace

// The handler captures this, which is why the destructor clears it before anything else.
HTTPPushWebSocket::HTTPPushWebSocket(HTTPPushServer &server, CardIdentifiers cardIdentifiers, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_cardIdentifiers(std::move(cardIdentifiers))
{
    m_server.setWebSocketHandler(
        [this](const HTTPRequestParser::Upgrade &upgrade, const HTTPConnection &connection) {
            upgradeWebSocket(upgrade, connection);
        });
}

// Clearing the handler stops new upgrades reaching this object; disconnecting each socket from
// this keeps its disconnected and destroyed signals from calling forget after destruction.
HTTPPushWebSocket::~HTTPPushWebSocket()
{
    m_server.setWebSocketHandler(nullptr);
    for (auto &[socket, session] : m_webSocketConnections) {
        releaseBudget(*session); // the server's budget outlives this side
        if (session->socket)
            session->socket->disconnect(this);
    }
}

// The accept value is derived by the codec from the client's key; the blank line ends the head,
// and no body follows.
std::string HTTPPushWebSocket::handshakeResponse(std::string_view key)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
        WebSocketCodec::acceptValue(key) + "\r\n\r\n";
}

void HTTPPushWebSocket::upgradeWebSocket(const HTTPRequestParser::Upgrade &upgrade,
                                         const HTTPConnection &connection)
{
    const auto key = HTTPRequestParser::webSocketKey(upgrade.head);
    if (!key)
        return connection.sendResponse(400, "Missing WebSocket key", "text/plain");
    // Only version 13 is spoken; the answer names it, so a client can retry with it.
    if (const auto version = HTTPRequestParser::headerValue(upgrade.head, "sec-websocket-version:");
        version && *version != "13")
        return connection.sendResponse(426, "Unsupported WebSocket version", "text/plain",
                                       "Sec-WebSocket-Version: 13\r\n");
    // The socket may already be gone or closed; then nothing is answered.
    QTcpSocket *socket = connection.socket();
    if (!socket || !connection.isOpen())
        return;
    // Checked before the handshake is written, so a refused client still gets an HTTP status
    // rather than an upgraded connection.
    if (m_webSocketConnections.size() >= kMaxConnections)
        return connection.sendResponse(503, "Too many connections", "text/plain");
    const std::string answer = handshakeResponse(*key);
    // On a failed write no session is created, so nothing needs undoing.
    if (socket->write(answer.data(), static_cast<qint64>(answer.size())) < 0)
        return; // the connection failed; the server drops it
    connection.setLongLived(true);

    // Bytes are taken from the system as they are read, so a message that waits for room in
    // the body budget waits in the kernel.
    socket->setReadBufferSize(kReadChunk);
    // Ids only grow, so a later connection that reuses the same socket address gets a different
    // id, and callbacks scheduled for the old one find no match.
    auto session = std::make_unique<Session>();
    session->socket = socket;
    session->id = m_nextSessionId++;
    // Frame bytes that arrived with the request head go in first and are accounted like any read.
    session->codec.append(upgrade.remainder);
    account(*session);
    m_webSocketConnections[socket] = std::move(session);
    // The server owns the socket: it is released once the peer is gone or the server stops.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receiveWebSocketFrames(socket); });
    // Frames already in the remainder would raise no readyRead, so they are processed now.
    receiveWebSocketFrames(socket);
}

// Each turn of the loop either handles one codec event or reads one chunk; it stops when the
// session is gone, closing, busy decoding, waiting for budget, out of bytes, or past its read
// quota.
void HTTPPushWebSocket::receiveWebSocketFrames(QTcpSocket *socket)
{
    for (int reads = 0;;) {
        // Looked up afresh each turn: a push handler may let the connection go meanwhile.
        const auto it = m_webSocketConnections.find(socket);
        if (it == m_webSocketConnections.end())
            return;
        Session &session = *it->second;
        if (!session.socket)
            return;
        if (session.closing)
            return drain(session);
        if (session.decoding || session.waitingForBudget)
            return; // read on once its reply is sent, or once it fits
        // Taking an event can shrink the codec's buffer, so accounting follows at once.
        auto event = session.codec.next();
        account(session);
        if (!event) {
            // One chunk at a time, so a message is claimed before its bytes are taken in.
            if (!claimBudget(session) || session.socket->bytesAvailable() <= 0)
                return;
            // A large message arriving does not keep the other connections waiting until it
            // is all in: the rest is read on a later turn.
            if (++reads > kReadsPerTurn) {
                QTimer::singleShot(0, this, [this, socket] { receiveWebSocketFrames(socket); });
                return;
            }
            const QByteArray chunk = session.socket->read(kReadChunk);
            if (chunk.isEmpty())
                return;
            session.codec.append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
            account(session);
            if (session.budgetWatch)
                m_server.bodyBudget().progressed(session.budgetWatch);
            if (m_bufferedBytes > m_bufferLimit)
                enforceBufferLimit(); // this session may be the one closed
            continue;
        }
        switch (event->kind) {
        case WebSocketCodec::Event::Kind::Message: {
            // Bumping the count makes timers and watches set for the previous message find a
            // different count and do nothing.
            ++session.messagesDone;
            m_server.bodyBudget().unwatch(std::exchange(session.budgetWatch, 0)); // it came whole
            // A text message must be UTF-8; a binary one that is not is no message of ours.
            if (!text::isValidUtf8(event->payload)) {
                // A binary message that is not UTF-8 is dropped without a reply, its share
                // returned, and the loop goes on.
                if (!event->text) {
                    releaseBudget(session);
                    break;
                }
                failSession(session, kCloseInvalidPayload);
                return;
            }
            // Large enough payloads go to the worker: the payload is moved into the job, the job
            // returns a closure carrying the session id, and returning from the loop leaves
            // further reads until answerDecoded clears decoding.
            if (m_server.bodyDecoder().takes(event->payload.size())) {
                // Decoded by the worker; meanwhile this connection's further bytes wait in the
                // kernel, and other connections are served.
                session.decoding = true;
                const std::size_t bytes = event->payload.size();
                m_server.bodyDecoder().run(this, [this, socket, id = session.id, text = std::move(event->payload),
                                                  bytes]() mutable -> std::function<void()> {
                    auto message = decodeMessage(text);
                    // Frees the payload's buffer on the worker once decoded, rather than whenever
                    // the job object is destroyed.
                    std::string().swap(text);
                    return [this, socket, id, message = std::move(message), bytes]() mutable {
                        answerDecoded(socket, id, std::move(message), bytes);
                    };
                });
                return;
            }
            // The push handlers may drop this connection, so the session is looked up again before
            // replying or releasing its share.
            const auto reply = handleWebSocketMessage(event->payload);
            const auto again = m_webSocketConnections.find(socket);
            if (again != m_webSocketConnections.end()) {
                if (reply)
                    sendFrame(*again->second, WebSocketCodec::Text, *reply);
                releaseBudget(*again->second);
            }
            break;
        }
        case WebSocketCodec::Event::Kind::Ping:
            sendFrame(session, WebSocketCodec::Pong, event->payload);
            break;
        // Only the first two payload bytes, the status code, are echoed; any reason text after
        // them is not.
        case WebSocketCodec::Event::Kind::Close:
            // Echo the peer's status code, as the closing handshake asks.
            closeSession(session,
                         event->payload.size() >= 2 ? std::string_view(event->payload).substr(0, 2)
                                                    : kCloseNormal);
            return;
        case WebSocketCodec::Event::Kind::TooLarge:
            failSession(session, kCloseTooBig);
            return;
        case WebSocketCodec::Event::Kind::ProtocolError:
            failSession(session, kCloseProtocolError);
            return;
        }
    }
}

// Asks the codec how large the message now arriving says it is. A message of at most kFreeBytes,
// or one already covered, needs nothing more. For example, with 1 MiB budgeted and a fragmented
// message now announcing 3 MiB, it tries to take 2 MiB more.
bool HTTPPushWebSocket::claimBudget(Session &session)
{
    const std::uint64_t announced = session.codec.announcedMessageBytes();
    if (announced <= PushBodyBudget::kFreeBytes || announced <= session.budgeted)
        return true;
    const std::size_t need = static_cast<std::size_t>(announced);
    const std::size_t more = need - session.budgeted;
    PushBodyBudget &budget = m_server.bodyBudget();
    // first tells whether the session holds no share yet; that case may wait for room, a growing
    // one may not.
    const bool first = session.budgeted == 0;
    if (budget.tryTake(more)) {
        session.budgeted = need;
        // The watch and time-out start with the first share only; a later growth keeps them.
        if (first)
            holdShare(session);
    } else if (!first) {
        // A message sent in fragments that outgrew its share: waiting with a part held could
        // leave every message holding a part and none complete.
        failSession(session, kCloseTryAgainLater);
        return false;
    } else {
        // The wait callback may run inside wait itself when room is there, which is why
        // waitingForBudget is checked again after it returns.
        QTcpSocket *socket = session.socket;
        session.waitingForBudget = true;
        const std::uint64_t ticket = budget.wait(more, [this, socket, id = session.id, need] {
            const auto it = m_webSocketConnections.find(socket);
            if (it == m_webSocketConnections.end() || it->second->id != id) {
                m_server.bodyBudget().give(need); // cannot happen: a session leaving cancels its wait
                return;
            }
            it->second->budgeted = need;
            it->second->waitingForBudget = false;
            it->second->budgetTicket = 0;
            // Reading resumes from the event loop rather than from inside the budget's callback;
            // holdShare applies only if no message finished in between.
            QTimer::singleShot(0, this, [this, socket, id, done = it->second->messagesDone] {
                const auto admitted = m_webSocketConnections.find(socket);
                if (admitted == m_webSocketConnections.end() || admitted->second->id != id)
                    return;
                if (admitted->second->messagesDone == done)
                    holdShare(*admitted->second); // its time starts now
                receiveWebSocketFrames(socket);
            });
        });
        // Still waiting means the callback did not run synchronously: the ticket is kept, and a
        // time-out is armed for this wait.
        if (session.waitingForBudget) {
            session.budgetTicket = ticket;
            // Kept waiting for room past the request time-out: told to try again later, as a
            // request over HTTP is.
            QTimer::singleShot(m_server.requestTimeout(), this, [this, socket, id = session.id, ticket] {
                const auto it = m_webSocketConnections.find(socket);
                // The ticket check makes a time-out armed for an earlier wait of the same session
                // do nothing.
                if (it != m_webSocketConnections.end() && it->second->id == id &&
                    it->second->waitingForBudget && it->second->budgetTicket == ticket)
                    failSession(*it->second, kCloseTryAgainLater);
            });
            return false;
        }
    }
    return !session.waitingForBudget;
}

// Skipped when there is no socket, no share, or a watch already exists. stillUnderWay yields the
// same session only while it is open and still on the message counted when this was set up. Two
// triggers then fail it with 1013: the request time-out, and the body budget calling back on this
// watch.
void HTTPPushWebSocket::holdShare(Session &session)
{
    if (!session.socket || session.budgeted == 0 || session.budgetWatch)
        return;
    QTcpSocket *socket = session.socket;
    const auto stillUnderWay = [this, socket, id = session.id, done = session.messagesDone]() -> Session * {
        const auto it = m_webSocketConnections.find(socket);
        if (it == m_webSocketConnections.end() || it->second->id != id || it->second->closing ||
            it->second->messagesDone != done)
            return nullptr;
        return it->second.get();
    };
    QTimer::singleShot(m_server.requestTimeout(), this, [this, stillUnderWay] {
        if (Session *late = stillUnderWay())
            failSession(*late, kCloseTryAgainLater);
    });
    session.budgetWatch = m_server.bodyBudget().watch([this, stillUnderWay] {
        if (Session *stalled = stillUnderWay()) {
            // Zeroed first, so the releaseBudget inside failSession passes 0 to unwatch instead of
            // this watch's id.
            stalled->budgetWatch = 0;
            failSession(*stalled, kCloseTryAgainLater);
        }
    });
}

// Each field is zeroed as it is handed back, so a second call gives nothing back twice. The watch
// ends, a pending wait is cancelled, and the held share is returned.
void HTTPPushWebSocket::releaseBudget(Session &session)
{
    m_server.bodyBudget().unwatch(std::exchange(session.budgetWatch, 0));
    if (session.waitingForBudget) {
        session.waitingForBudget = false;
        m_server.bodyBudget().cancel(std::exchange(session.budgetTicket, 0));
    }
    if (session.budgeted > 0)
        m_server.bodyBudget().give(std::exchange(session.budgeted, 0));
}

// The first lookup drops a result whose connection went during decoding. decoding is cleared
// before answering, and the lookup is repeated because the handlers may drop the connection. The
// read then resumes for the bytes that waited in the kernel.
void HTTPPushWebSocket::answerDecoded(QTcpSocket *socket, std::uint64_t id, std::optional<WebSocketMessage> message,
                                      std::size_t bytes)
{
    auto it = m_webSocketConnections.find(socket);
    if (it == m_webSocketConnections.end() || it->second->id != id)
        return; // the connection went meanwhile
    it->second->decoding = false;
    const auto reply = answerMessage(std::move(message), bytes);
    it = m_webSocketConnections.find(socket);
    if (it == m_webSocketConnections.end() || it->second->id != id)
        return;
    if (reply)
        sendFrame(*it->second, WebSocketCodec::Text, *reply);
    releaseBudget(*it->second);
    receiveWebSocketFrames(socket); // what came meanwhile
}

// Any std::exception from reading the text or building the message yields nothing, which
// answerMessage answers with an Invalid JSON error.
std::optional<WebSocketMessage> HTTPPushWebSocket::decodeMessage(std::string_view text)
{
    try {
        const PushText read = PushText::read(text);
        WebSocketMessage message = WebSocketMessage::fromJson(read.json());
        message.cuts = read.cuts();
        return message;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<std::string> HTTPPushWebSocket::handleWebSocketMessage(std::string_view text)
{
    return answerMessage(decodeMessage(text), text.size());
}

// An undecodable message gets an error reply; subscribe and unsubscribe get an ok reply; list
// answers with the card ids, or an empty array when no source is set. A push goes first to
// m_pushOffer, whose response, when given, is the reply; otherwise to m_onDataReceived. With no
// push data or no handler there is no reply.
std::optional<std::string> HTTPPushWebSocket::answerMessage(std::optional<WebSocketMessage> decoded, std::size_t bytes)
{
    if (!decoded)
        return replyText(Json { { "status", "error" }, { "message", "Invalid JSON" } });
    const WebSocketMessage &message = *decoded;
    switch (message.action) {
    case WebSocketAction::subscribe:
    case WebSocketAction::unsubscribe:
        return replyText(Json { { "status", "ok" }, { "message", "Subscriptions not yet implemented" } });
    case WebSocketAction::list: {
        Json cards = Json::array();
        if (m_cardIdentifiers) {
            for (const auto &id : m_cardIdentifiers())
                cards.push_back(id);
        }
        Json body = Json::object();
        body["cards"] = std::move(cards);
        return replyText(body);
    }
    case WebSocketAction::push:
        break;
    }
    auto data = message.toPushData();
    if (data && m_pushOffer) {
        if (const auto response = m_pushOffer(*data, bytes))
            return HTTPResponseWriter::pushResponseBody(*response);
    }
    if (!data || !m_onDataReceived)
        return std::nullopt;
    return HTTPResponseWriter::pushResponseBody(m_onDataReceived(*data));
}

void HTTPPushWebSocket::sendFrame(Session &session, std::uint8_t opcode, std::string_view payload)
{
    // Once closing is set nothing more is written, so close frames are sent before closing is set;
    // the write's result is not checked.
    if (!session.socket || session.closing)
        return;
    const std::string frame = WebSocketCodec::encodeFrame(opcode, payload);
    session.socket->write(frame.data(), static_cast<qint64>(frame.size()));
}

// Unlike failSession, the codec is kept and no abort is scheduled; the echo ends the exchange.
void HTTPPushWebSocket::closeSession(Session &session, std::string_view closePayload)
{
    sendFrame(session, WebSocketCodec::Close, closePayload);
    session.closing = true;
    releaseBudget(session);
    if (session.socket)
        session.socket->disconnectFromHost(); // closes once the close frame is written
}

void HTTPPushWebSocket::failSession(Session &session, std::string_view closePayload)
{
    sendFrame(session, WebSocketCodec::Close, closePayload);
    session.closing = true;
    // A fresh codec drops everything buffered, and account passes the drop on to m_bufferedBytes
    // and the server's freed-memory count.
    session.codec = WebSocketCodec();
    account(session);
    releaseBudget(session);
    QTcpSocket *socket = session.socket;
    if (!socket)
        return;
    // A peer that read the close ends the connection itself; one that does not is cut off.
    QTimer::singleShot(kDrainTime, socket, [socket] { socket->abort(); });
    // Reads what is already there; later readyRead signals reach drain through
    // receiveWebSocketFrames, since closing is set.
    drain(session);
}

// drained adds up across calls, so a peer sending more than kMaxDrainBytes in all after the close
// is aborted.
void HTTPPushWebSocket::drain(Session &session)
{
    QTcpSocket *socket = session.socket;
    while (socket && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadChunk);
        if (chunk.isEmpty())
            break;
        session.drained += static_cast<std::size_t>(chunk.size());
        if (session.drained > kMaxDrainBytes) {
            socket->abort();
            return;
        }
    }
}

// Applies the change since the last call: with 100 accounted and 40 now buffered, m_bufferedBytes
// drops by 60 and 60 bytes are noted freed. Subtracting the old share first keeps the unsigned
// total from going below zero.
void HTTPPushWebSocket::account(Session &session)
{
    const std::size_t now = session.codec.bufferedBytes();
    m_bufferedBytes = m_bufferedBytes - session.accounted + now;
    if (now < session.accounted)
        m_server.freedMemory().noteFreed(session.accounted - now);
    session.accounted = now;
}

// The session is moved out before erase, so releaseBudget runs on it after it has left the map.
void HTTPPushWebSocket::forget(QTcpSocket *socket)
{
    const auto it = m_webSocketConnections.find(socket);
    if (it == m_webSocketConnections.end())
        return;
    m_bufferedBytes -= it->second->accounted;
    m_server.freedMemory().noteFreed(it->second->accounted);
    std::unique_ptr<Session> session = std::move(it->second);
    m_webSocketConnections.erase(it);
    releaseBudget(*session);
}

// Fails the open session holding the most bytes, whose fresh codec brings its share to zero, and
// repeats while over the limit. It stops when no open session holds bytes, since failing one could
// not then lower the total.
void HTTPPushWebSocket::enforceBufferLimit()
{
    while (m_bufferedBytes > m_bufferLimit) {
        Session *largest = nullptr;
        for (auto &[socket, session] : m_webSocketConnections) {
            if (!session->closing && (!largest || session->accounted > largest->accounted))
                largest = session.get();
        }
        if (!largest || largest->accounted == 0)
            return;
        failSession(*largest, kCloseTryAgainLater);
    }
}

} // namespace quillpane
