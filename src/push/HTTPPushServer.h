#pragma once

// The loopback HTTP/1.1 server of the local push server: listens on 127.0.0.1 only, reads
// one request per connection, hands it to the route handler (or a WebSocket handshake to
// the WebSocket handler) and answers once, closing the connection. Everything runs on the
// thread that owns the server (in the program, a thread of its own), with non-blocking sockets.
//
// Connections are plain descriptors read and written directly: most requests arrive whole
// with the accept, and a QTcpSocket per connection costs more system calls than the rest of
// the exchange. Only a connection the WebSocket layer takes over becomes a QTcpSocket.

#include "platform/FreedMemoryTrimmer.h"
#include "platform/QtTimerScheduler.h"
#include "push/ConnectionPlace.h"
#include "push/HTTPConnection.h"
#include "push/HTTPRequest.h"
#include "push/HTTPRequestParser.h"
#include "push/OutgoingBytes.h"
#include "push/PushBodyBudget.h"
#include "push/PushBodyDecoder.h"
#include "push/ResponseBody.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class QSocketNotifier;
class QTcpSocket;
class QTimer;

namespace quillpane {

struct PushResponse;

class HTTPPushServer : public QObject
{
    Q_OBJECT

public:
    // Must answer through the connection, now or later (mark it long-lived when later).
    // The request is the handler's to keep (its body may be large).
    using RouteHandler = std::function<void(HTTPRequest &&, const HTTPConnection &)>;
    // Takes over the connection after a WebSocket handshake request.
    using WebSocketHandler = std::function<void(const HTTPRequestParser::Upgrade &, const HTTPConnection &)>;

    static constexpr std::chrono::milliseconds kDefaultRequestTimeout { 30000 };
    // Connections held at once, upgraded ones included. Past it a connection gives way to the
    // new one: first the oldest that has sent nothing, then one answered and only draining what
    // its client still sends, then one whose head is still arriving, and last the request whose
    // body arrives slowest, which is answered 408 (ConnectionPlace). A request handed on, one
    // held back for room in the body budget and a body arriving steadily are kept; when every
    // connection is such, the new one is closed at once. So a flood of idle or trickling
    // connections cannot lock out a request sent whole, nor cut an upload arriving at pace.
    static constexpr std::size_t kMaxConnections = 512;
    // A request answered before it was read whole (refused for its size, its head, or while it
    // waited) is not cut off at once: the client may still be sending its body and would then
    // meet a reset instead of the answer. The server closes its sending side and reads and drops
    // what still arrives, until the client closes or one of these bounds passes.
    static constexpr std::chrono::milliseconds kLingerTime { 5000 };
    static constexpr std::size_t kMaxLingerBytes = 64 * 1024 * 1024;
    // Request bytes held across all connections; past it the largest request still being
    // received is answered 503 and closed. Bodies are bounded first by the body budget; this
    // bounds what it lets pass (heads, small bodies).
    static constexpr std::size_t kMaxBufferedBytes = 128 * 1024 * 1024;
    // How long a client told "503 Service Unavailable" waits before trying again, in seconds.
    static constexpr int kRetryAfterSeconds = 1;
    // The header line that says so, for the extra headers of such an answer.
    static std::string retryAfterLine()
    {
        return "Retry-After: " + std::to_string(kRetryAfterSeconds) + "\r\n";
    }

    // Port 0 picks a free port (tests); port() gives the bound one after start().
    explicit HTTPPushServer(std::uint16_t port, QObject *parent = nullptr);
    ~HTTPPushServer() override;

    std::uint16_t port() const { return m_port; }
    bool isRunning() const { return m_isRunning; }

    // Without a route handler every request answers 404 "Not found"; without a WebSocket
    // handler so does every handshake.
    void setRouteHandler(RouteHandler handler) { m_routeHandler = std::move(handler); }
    void setWebSocketHandler(WebSocketHandler handler) { m_webSocketHandler = std::move(handler); }
    // How long a connection may take to deliver its request; an answered one that takes none of
    // its answer for as long is closed, letting go of what it had still to send.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }

    // Returns false and fills *error when the listener cannot be set up (port in use, no
    // permission), as every push transport does. True at once when already running.
    bool start(std::string *error);
    // Closes the listener and every connection. Never fails.
    void stop();
    // Any thread: from now on every request read whole is answered 503 with Retry-After, however
    // it arrived; what went to a handler before is answered as usual. For a program that is
    // stopping: no push is taken that the stop would not keep.
    void refuseNewRequests() { m_refusing = true; }

    // The body is taken whole: a large one is sent as it stands, never copied.
    void sendResponse(const HTTPConnection &connection, int status, std::string body,
                      std::string_view contentType, std::string_view extraHeaders = {});
    // Likewise a body in pieces; a piece shared with other answers is let go once sent.
    void sendResponse(const HTTPConnection &connection, int status, ResponseBody body,
                      std::string_view contentType, std::string_view extraHeaders = {});
    void sendPushResponse(const HTTPConnection &connection, int status, const PushResponse &response);
    void setLongLived(const HTTPConnection &connection, bool longLived);
    void allowBusyAnswer(const HTTPConnection &connection, std::string jsonBody);
    bool isOpen(const HTTPConnection &connection) const;
    // Hands the connection to a QTcpSocket owned by the server (it stays counted until
    // closed); null when the connection is gone. Asking again gives the same socket.
    QTcpSocket *takeSocket(const HTTPConnection &connection);

    // Connections accepted and not yet closed (upgraded ones included).
    std::size_t connectionCount() const { return m_connections.size(); }
    // Request bytes currently held for connections still being read.
    std::size_t bufferedBytes() const { return m_bufferedBytes; }
    void setConnectionLimit(std::size_t limit) { m_connectionLimit = limit; }
    void setBufferLimit(std::size_t bytes) { m_bufferLimit = bytes; }
    // The bytes of bodies in flight, on both sides: a request whose body does not fit is not
    // read until there is room for it. The WebSocket side takes from it too. One that holds a
    // share and stalls while others wait is answered 408.
    PushBodyBudget &bodyBudget() { return m_bodyBudget; }
    // The one worker that decodes large bodies, for both sides.
    PushBodyDecoder &bodyDecoder() { return m_bodyDecoder; }
    // Large buffers freed on the server's thread (a request's, a WebSocket message's) are given
    // back to the system once such frees pause.
    FreedMemoryTrimmer &freedMemory() { return m_freedMemory; }

private:
    using Clock = std::chrono::steady_clock;
    struct Connection
    {
        std::uint64_t id = 0; // order of acceptance; also the handle's key
        int fd = -1; // ours until a QTcpSocket takes it over
        QSocketNotifier *readNotifier = nullptr;
        QSocketNotifier *writeNotifier = nullptr;
        OutgoingBytes unsent; // answer bytes the kernel did not take yet
        QTcpSocket *socket = nullptr; // after the WebSocket takeover
        HTTPRequestParser parser;
        bool handedOver = false; // the request went to a handler: read nothing more
        std::optional<std::string> busyAnswer; // a read: may be answered 503 so at the cap
        bool answered = false;
        bool longLived = false;
        Clock::time_point deadline = Clock::time_point::max();
        std::size_t accounted = 0; // this connection's share of m_bufferedBytes
        std::size_t largest = 0; // the most it held at once
        std::size_t budgeted = 0; // its body's share of the body budget, until answered
        bool waitingForBudget = false; // not read until its body fits
        std::uint64_t budgetTicket = 0;
        bool continueWhenAdmitted = false; // "100 Continue" is sent once it may be read
        std::uint64_t budgetWatch = 0; // the budget watches its body arriving
        bool heard = false; // some bytes came
        Clock::time_point bodySince {}; // its body began to be read: its head came, or room for it
        Clock::time_point lastTaken {}; // answered: when its reader last took some of it
        bool requestRead = false; // read whole: nothing more is expected
        bool inputEnded = false; // the peer sends no more
        bool lingering = false; // answered; what still arrives is dropped
        std::size_t lingered = 0; // bytes dropped since the answer
    };

    void acceptConnections();
    void adopt(int fd);
    void readAvailable(std::uint64_t id);
    void feed(std::uint64_t id, std::string_view bytes);
    void handlePeerFinished(std::uint64_t id);
    // Takes the body's share of the budget; false when the connection is not to be read now
    // (it waits for room, or was answered 503).
    bool claimBudget(Connection &connection);
    void resumeAdmitted(std::uint64_t id);
    void releaseBudget(Connection &connection);
    void watchBody(Connection &connection);
    // Answers a request not read whole: what it sent is dropped.
    void answerUnread(Connection &connection, int status, std::string_view body,
                      std::string_view extraHeaders = {});
    void answerBusy(Connection &connection);
    void parseRequest(std::uint64_t id);
    void writeUnsent(std::uint64_t id);
    // Queues the bytes (each piece taken whole, in order) and sends what the socket takes now.
    void writeBytes(Connection &connection, std::string bytes, ResponseBody more = {});
    // Closes the connection, or, when it was answered before its request was read whole,
    // lingers first.
    void removeConnection(std::uint64_t id);
    void closeConnection(std::uint64_t id);
    bool shouldLinger(const Connection &connection) const;
    void startLingering(Connection &connection);
    bool makeRoom();
    ConnectionPlace placeOf(const Connection &connection, Clock::time_point now) const;
    void account(Connection &connection);
    void enforceBufferLimit();
    void restartTimer(Connection &connection);
    void armSweep(Clock::time_point deadline);
    void sweepTimedOut();
    Connection *find(std::uint64_t id) const;
    Connection *find(const HTTPConnection &connection) const;

    std::uint16_t m_port;
    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer *m_acceptRetry = nullptr;
    // One timer for every connection's deadline, set to the earliest.
    QTimer *m_sweep = nullptr;
    Clock::time_point m_sweepAt = Clock::time_point::max();
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> m_connections;
    RouteHandler m_routeHandler;
    WebSocketHandler m_webSocketHandler;
    std::chrono::milliseconds m_requestTimeout = kDefaultRequestTimeout;
    std::size_t m_connectionLimit = kMaxConnections;
    std::size_t m_bufferLimit = kMaxBufferedBytes;
    std::size_t m_bufferedBytes = 0;
    std::size_t m_writtenThisTurn = 0; // answer bytes sent in this turn of the loop, all connections
    FreedMemoryTrimmer m_freedMemory;
    QtTimerScheduler m_scheduler; // times the budget's stall checks; outlives it
    PushBodyBudget m_bodyBudget;
    std::uint64_t m_nextId = 1;
    // Read by the owner of a server running on a thread of its own.
    std::atomic<bool> m_isRunning = false;
    std::atomic<bool> m_refusing = false;
    // Last: gone first, with the decodings still queued.
    PushBodyDecoder m_bodyDecoder;
};

} // namespace quillpane
