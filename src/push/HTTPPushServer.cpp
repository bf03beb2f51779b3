#include "push/HTTPPushServer.h"

#include "model/ConsoleLog.h"
#include "platform/RunLater.h"
#include "push/HTTPResponseWriter.h"

#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillpane {

namespace {
// Each read takes at most this much.
constexpr std::size_t kReadChunk = 65536;
// Reads of one connection per turn of the loop: a large body arriving does not keep the
// others waiting until it is all in.
constexpr int kReadsPerTurn = 16;
// Likewise the bytes of one answer written per turn, while its reader keeps up.
constexpr std::size_t kWritePerTurn = 1024 * 1024;
// And of all answers together: when many go out at once (many clients given one shared answer),
// the rest waits for the next turn, and what arrives meanwhile is answered in between.
constexpr std::size_t kWriteAllPerTurn = 4 * 1024 * 1024;
// An answer's body up to this size is copied behind its head, to be sent in one piece.
constexpr std::size_t kJoinedBodyBytes = 64 * 1024;
// What the kernel holds of a larger answer for its reader (it doubles the figure for its own
// bookkeeping). Left to itself it grows a connection's buffer to 4 MiB, so that clients that ask
// for large answers and read none of them park gigabytes in the kernel, at the cost of copying
// all that. On loopback a reader that keeps up needs no more; below about two of its 64 KiB
// segments the sending stalls on the peer's delayed acknowledgements.
constexpr int kLargeAnswerSendBuffer = 128 * 1024;
// After running out of descriptors, accepting resumes this much later.
constexpr std::chrono::milliseconds kAcceptRetry { 100 };
// Connections taken per wake-up, so a flood of connects cannot starve the rest of the loop.
constexpr int kAcceptBatch = 256;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void discardInput(int fd)
{
    char buffer[kReadChunk];
    for (std::size_t left = 16 * kReadChunk; left > 0; left -= std::min(left, sizeof buffer)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            return;
    }
}

void disposeNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    // Disabled at once (the descriptor may close right after); deleted once its own signal,
    // which may be on the stack now, has returned.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}
} // namespace

HTTPPushServer::HTTPPushServer(std::uint16_t port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    m_bodyBudget.setScheduler(&m_scheduler);
    m_sweep = new QTimer(this);
    m_sweep->setSingleShot(true);
    connect(m_sweep, &QTimer::timeout, this, &HTTPPushServer::sweepTimedOut);
    m_acceptRetry = new QTimer(this);
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(kAcceptRetry);
    connect(m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_acceptNotifier)
            m_acceptNotifier->setEnabled(true);
        acceptConnections();
    });
}

HTTPPushServer::~HTTPPushServer()
{
    stop();
}

bool HTTPPushServer::start(std::string *error)
{
    if (m_listenFd >= 0)
        return true;
    const auto fail = [&](int fd, int code) {
        if (error)
            *error = systemError(code).toStdString();
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(-1, errno);
    const int on = 1;
    // A restart must not wait for the previous run's closed connections to time out.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A connection is taken only once its request has begun to arrive (an HTTP client speaks
    // first). Taken earlier, it costs a notifier and another turn of the loop, and those
    // turns made most of the slowest answers. One that stays silent is still handed over
    // after about a second, and the request time-out applies from then.
    const int deferSeconds = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    // Loopback only: nothing outside this machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return fail(fd, errno);
    // A burst of clients must not wait for the kernel's retry of a full queue; the kernel caps
    // this at its own maximum.
    if (::listen(fd, 65535) != 0)
        return fail(fd, errno);
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return fail(fd, errno);
    m_port = ntohs(address.sin_port);
    m_listenFd = fd;
    m_acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &HTTPPushServer::acceptConnections);
    m_isRunning = true;
    return true;
}

void HTTPPushServer::stop()
{
    if (m_listenFd >= 0) {
        disposeNotifier(m_acceptNotifier);
        m_acceptRetry->stop();
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    std::vector<std::uint64_t> ids;
    ids.reserve(m_connections.size());
    for (const auto &[id, connection] : m_connections)
        ids.push_back(id);
    for (const std::uint64_t id : ids)
        closeConnection(id);
    m_sweep->stop();
    m_sweepAt = Clock::time_point::max();
    m_isRunning = false;
}

void HTTPPushServer::acceptConnections()
{
    for (int taken = 0; m_listenFd >= 0 && taken < kAcceptBatch; ++taken) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            adopt(fd);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EAGAIN:
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // Out of descriptors for now: try again shortly, still running.
            m_acceptNotifier->setEnabled(false);
            m_acceptRetry->start();
            return;
        default:
            printLine("HTTP server failed: " + systemError(errno).toStdString());
            m_acceptNotifier->setEnabled(false);
            m_isRunning = false;
            return;
        }
    }
}

void HTTPPushServer::adopt(int fd)
{
    if (!makeRoom()) {
        ::close(fd);
        return;
    }
    auto owned = std::make_unique<Connection>();
    Connection &connection = *owned;
    connection.id = m_nextId++;
    connection.fd = fd;
    const std::uint64_t id = connection.id;
    m_connections.emplace(id, std::move(owned));
    restartTimer(connection);
    // A local client has usually sent its whole request by now: most exchanges end here,
    // without a notifier.
    readAvailable(id);
    Connection *still = find(id);
    if (still && still->fd >= 0 && !still->readNotifier) {
        still->readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(still->readNotifier, &QSocketNotifier::activated, this, [this, id] { readAvailable(id); });
        still->readNotifier->setEnabled(!still->waitingForBudget);
    }
}

void HTTPPushServer::readAvailable(std::uint64_t id)
{
    char buffer[kReadChunk];
    for (int reads = 0;; ++reads) {
        Connection *connection = find(id);
        if (!connection || connection->fd < 0 || connection->waitingForBudget)
            return;
        // The rest comes with a later turn: the read notifier fires while bytes are waiting.
        if (reads == kReadsPerTurn)
            return;
        const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection->heard = true;
            // After the request went to a handler, more bytes are no request: dropped.
            if (!connection->handedOver) {
                feed(id, std::string_view(buffer, static_cast<std::size_t>(n)));
            } else if (connection->answered) {
                connection->lingered += static_cast<std::size_t>(n);
                if (connection->lingered > kMaxLingerBytes) {
                    closeConnection(id);
                    return;
                }
            }
            continue;
        }
        if (n == 0) {
            connection->inputEnded = true;
            handlePeerFinished(id);
            // The peer sends no more, but may still read: a request read whole is answered
            // (its answer may come later, from the decoder or the card store) and an answer
            // being written is finished. Only a connection with nothing to answer goes now.
            connection = find(id);
            if (!connection)
                return;
            if (connection->unsent.empty() && (connection->answered || !connection->handedOver))
                removeConnection(id);
            else if (connection->readNotifier)
                connection->readNotifier->setEnabled(false);
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            closeConnection(id); // reset by the peer
        return;
    }
}

void HTTPPushServer::feed(std::uint64_t id, std::string_view bytes)
{
    Connection *connection = find(id);
    if (!connection || connection->handedOver)
        return;
    const bool hadHead = connection->parser.hasHead();
    const auto progress = connection->parser.append(bytes);
    account(*connection);
    if (!hadHead && connection->parser.hasHead())
        connection->bodySince = Clock::now();
    if (connection->budgetWatch)
        m_bodyBudget.progressed(connection->budgetWatch);
    if (m_bufferedBytes > m_bufferLimit) {
        enforceBufferLimit(); // may answer and close this very connection
        connection = find(id);
        if (!connection || connection->handedOver)
            return;
    }
    const HTTPConnection handle(this, id);
    switch (progress) {
    case HTTPRequestParser::Progress::needMore: {
        const bool continueAsked = connection->parser.takeContinueRequest();
        if (continueAsked) {
            const std::string &buffer = connection->parser.buffer();
            const std::string_view head(buffer.data(), buffer.find("\r\n\r\n"));
            if (auto error = HTTPRequestParser::headError(head, m_port)) {
                // Refused before the client sends its body.
                connection->handedOver = true;
                sendResponse(handle, error->status, error->body, error->contentType);
                return;
            }
        }
        if (!claimBudget(*connection)) {
            connection = find(id);
            if (connection && connection->waitingForBudget)
                connection->continueWhenAdmitted = continueAsked;
            return;
        }
        if (continueAsked)
            writeBytes(*connection, "HTTP/1.1 100 Continue\r\n\r\n");
        return;
    }
    case HTTPRequestParser::Progress::tooLarge:
        connection->handedOver = true;
        sendResponse(handle, 413, "Request too large", "text/plain");
        return;
    case HTTPRequestParser::Progress::headTooLarge:
        connection->handedOver = true;
        sendResponse(handle, 431, "Request head too large", "text/plain");
        return;
    case HTTPRequestParser::Progress::malformed:
        connection->handedOver = true;
        sendResponse(handle, 400, "Invalid request", "text/plain");
        return;
    case HTTPRequestParser::Progress::complete:
        // A chunked body's last bytes may not fit; a body of announced length took its share.
        if (claimBudget(*connection))
            parseRequest(id);
        return;
    }
}

bool HTTPPushServer::claimBudget(Connection &connection)
{
    if (!connection.parser.hasHead())
        return true;
    const std::size_t need = connection.parser.bodyBytes();
    if (need <= PushBodyBudget::kFreeBytes || need <= connection.budgeted)
        return true;
    const std::size_t more = need - connection.budgeted;
    if (m_bodyBudget.tryTake(more)) {
        connection.budgeted = need;
        if (connection.parser.progress() == HTTPRequestParser::Progress::needMore)
            watchBody(connection);
        return true;
    }
    if (connection.budgeted > 0 || connection.parser.progress() != HTTPRequestParser::Progress::needMore) {
        // A chunked body that outgrew its share: waiting with a part held could leave every
        // body holding a part and none complete.
        answerBusy(connection);
        return false;
    }
    // Not read until its body fits: the peer's bytes wait in the kernel, not here.
    connection.waitingForBudget = true;
    if (connection.readNotifier)
        connection.readNotifier->setEnabled(false);
    const std::uint64_t id = connection.id;
    const std::uint64_t ticket = m_bodyBudget.wait(more, [this, id, need] {
        Connection *admitted = find(id);
        if (!admitted) {
            m_bodyBudget.give(need); // cannot happen: a connection leaving cancels its wait
            return;
        }
        admitted->budgeted = need;
        admitted->waitingForBudget = false;
        admitted->budgetTicket = 0;
        runLater(this, [this, id] { resumeAdmitted(id); });
    });
    if (connection.waitingForBudget)
        connection.budgetTicket = ticket;
    return false;
}

void HTTPPushServer::resumeAdmitted(std::uint64_t id)
{
    Connection *connection = find(id);
    if (!connection || connection->handedOver || connection->fd < 0)
        return;
    restartTimer(*connection); // its time to deliver the body starts now
    connection->bodySince = Clock::now();
    watchBody(*connection);
    if (std::exchange(connection->continueWhenAdmitted, false))
        writeBytes(*connection, "HTTP/1.1 100 Continue\r\n\r\n");
    if (connection->readNotifier)
        connection->readNotifier->setEnabled(true);
    readAvailable(id);
}

void HTTPPushServer::releaseBudget(Connection &connection)
{
    m_bodyBudget.unwatch(std::exchange(connection.budgetWatch, 0));
    if (connection.waitingForBudget) {
        connection.waitingForBudget = false;
        m_bodyBudget.cancel(std::exchange(connection.budgetTicket, 0));
    }
    if (connection.budgeted > 0)
        m_bodyBudget.give(std::exchange(connection.budgeted, 0));
}

void HTTPPushServer::watchBody(Connection &connection)
{
    if (connection.budgetWatch || connection.budgeted == 0)
        return;
    connection.budgetWatch = m_bodyBudget.watch([this, id = connection.id] {
        Connection *stalled = find(id);
        if (!stalled)
            return;
        stalled->budgetWatch = 0;
        // It holds room that others wait for and sends nothing.
        answerUnread(*stalled, 408, "Request timed out", "text/plain");
    });
}

void HTTPPushServer::answerUnread(Connection &connection, int status, std::string_view body,
                                  std::string_view extraHeaders)
{
    connection.handedOver = true;
    connection.parser = HTTPRequestParser();
    account(connection);
    sendResponse(HTTPConnection(this, connection.id), status, std::string(body), "text/plain", extraHeaders);
}

void HTTPPushServer::answerBusy(Connection &connection)
{
    answerUnread(connection, 503, "Server busy", retryAfterLine());
}

void HTTPPushServer::handlePeerFinished(std::uint64_t id)
{
    Connection *connection = find(id);
    if (!connection || connection->handedOver)
        return;
    // Without a head there is nothing to answer. With one, the body's end never came: the
    // request is incomplete and answered so, without reading what came of its body.
    if (connection->parser.finish()) {
        connection->handedOver = true;
        connection->parser = HTTPRequestParser();
        account(*connection);
        sendResponse(HTTPConnection(this, id), 400, "Incomplete request", "text/plain");
    }
}

void HTTPPushServer::parseRequest(std::uint64_t id)
{
    Connection *connection = find(id);
    if (!connection)
        return;
    connection->handedOver = true;
    connection->requestRead = true;
    m_bodyBudget.unwatch(std::exchange(connection->budgetWatch, 0)); // it came whole
    auto outcome = connection->parser.take(m_port); // the request lives on in outcome
    account(*connection);

    const HTTPConnection handle(this, id);
    if (m_refusing && outcome.kind != HTTPRequestParser::Outcome::Kind::error) {
        sendResponse(handle, 503, "Quillpane is stopping", "text/plain", retryAfterLine());
        return;
    }
    switch (outcome.kind) {
    case HTTPRequestParser::Outcome::Kind::error:
        sendResponse(handle, outcome.status, outcome.body, outcome.contentType);
        return;
    case HTTPRequestParser::Outcome::Kind::webSocket:
        releaseBudget(*connection); // the WebSocket side budgets its messages itself
        if (auto handler = m_webSocketHandler)
            handler(outcome.upgrade, handle);
        else
            sendResponse(handle, 404, "Not found", "text/plain");
        return;
    case HTTPRequestParser::Outcome::Kind::request:
        if (auto handler = m_routeHandler)
            handler(std::move(outcome.request), handle);
        else
            sendResponse(handle, 404, "Not found", "text/plain");
        return;
    }
}

void HTTPPushServer::sendResponse(const HTTPConnection &handle, int status, std::string body,
                                  std::string_view contentType, std::string_view extraHeaders)
{
    sendResponse(handle, status, ResponseBody(std::move(body)), contentType, extraHeaders);
}

void HTTPPushServer::sendResponse(const HTTPConnection &handle, int status, ResponseBody body,
                                  std::string_view contentType, std::string_view extraHeaders)
{
    Connection *connection = find(handle);
    if (!connection || connection->answered)
        return;
    connection->answered = true;
    connection->longLived = false;
    // Answered: what its body held is handled.
    releaseBudget(*connection);
    connection = find(handle);
    if (!connection)
        return;
    std::string head = HTTPResponseWriter::head(status, body.size(), contentType, m_port, extraHeaders);
    // A small answer goes out in one piece (one call to send); a large body as it stands.
    if (body.size() <= kJoinedBodyBytes)
        head += std::exchange(body, {}).joined();
    if (QTcpSocket *socket = connection->socket) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return; // the peer is gone; nothing can be delivered
        restartTimer(*connection); // bounds how long an unread answer keeps the connection
        socket->write(head.data(), static_cast<qint64>(head.size()));
        for (const ResponseBody::Piece &piece : body.pieces())
            socket->write(piece.view().data(), static_cast<qint64>(piece.view().size()));
        socket->flush();
        socket->disconnectFromHost(); // closes once the answer is written
        return;
    }
    if (connection->fd < 0)
        return;
    restartTimer(*connection);
    connection->lastTaken = Clock::now();
    if (!body.empty()) {
        ::setsockopt(connection->fd, SOL_SOCKET, SO_SNDBUF, &kLargeAnswerSendBuffer,
                     sizeof kLargeAnswerSendBuffer);
    }
    writeBytes(*connection, std::move(head), std::move(body)); // closes the connection once all is written
}

void HTTPPushServer::writeBytes(Connection &connection, std::string bytes, ResponseBody more)
{
    if (connection.fd < 0)
        return;
    // Behind bytes still waiting, the new ones wait too; the write notifier sends them in order.
    const bool waiting = !connection.unsent.empty();
    connection.unsent.append(std::move(bytes));
    connection.unsent.append(std::move(more));
    if (!waiting)
        writeUnsent(connection.id);
}

void HTTPPushServer::writeUnsent(std::uint64_t id)
{
    Connection *connection = find(id);
    if (!connection || connection->fd < 0)
        return;
    const int fd = connection->fd;
    const std::size_t before = connection->unsent.size();
    const std::size_t room = kWriteAllPerTurn - std::min(m_writtenThisTurn, kWriteAllPerTurn);
    const auto flushed = connection->unsent.flush(
        [fd](const char *data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); },
        std::min(kWritePerTurn, room));
    const std::size_t written = before - connection->unsent.size();
    if (written > 0) {
        if (m_writtenThisTurn == 0)
            QTimer::singleShot(0, this, [this] { m_writtenThisTurn = 0; }); // the next turn starts afresh
        m_writtenThisTurn += written;
        // A reader that keeps taking its answer keeps its connection, however large the answer;
        // one that takes nothing for the request time-out is closed, letting go of what it held.
        if (connection->answered) {
            restartTimer(*connection);
            connection->lastTaken = Clock::now();
        }
    }
    switch (flushed) {
    case OutgoingBytes::Flush::drained:
        if (connection->writeNotifier)
            connection->writeNotifier->setEnabled(false);
        if (connection->answered)
            removeConnection(id); // all written: the answer closes the connection
        return;
    case OutgoingBytes::Flush::failed:
        // The peer is gone: nothing more can be delivered.
        connection->handedOver = true;
        connection->answered = true;
        if (connection->writeNotifier)
            connection->writeNotifier->setEnabled(false);
        runLater(this, [this, id] { removeConnection(id); });
        return;
    case OutgoingBytes::Flush::blocked:
    case OutgoingBytes::Flush::limited:
        // The rest goes once the socket takes more (or, when limited, on the next turn: the
        // socket is still writable), so one large answer does not hold the others.
        if (!connection->writeNotifier) {
            connection->writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            connect(connection->writeNotifier, &QSocketNotifier::activated, this, [this, id] { writeUnsent(id); });
        }
        connection->writeNotifier->setEnabled(true);
        return;
    }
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

void HTTPPushServer::allowBusyAnswer(const HTTPConnection &handle, std::string jsonBody)
{
    if (Connection *connection = find(handle))
        connection->busyAnswer = std::move(jsonBody);
}

bool HTTPPushServer::isOpen(const HTTPConnection &handle) const
{
    const Connection *connection = find(handle);
    if (!connection)
        return false;
    if (connection->socket)
        return connection->socket->state() == QAbstractSocket::ConnectedState;
    return connection->fd >= 0 && !connection->answered;
}

QTcpSocket *HTTPPushServer::takeSocket(const HTTPConnection &handle)
{
    Connection *connection = find(handle);
    if (!connection)
        return nullptr;
    if (connection->socket || connection->fd < 0)
        return connection->socket;
    disposeNotifier(connection->readNotifier);
    disposeNotifier(connection->writeNotifier);
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(connection->fd, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        delete socket;
        closeConnection(connection->id);
        return nullptr;
    }
    connection->fd = -1; // the socket owns it now
    connection->socket = socket;
    if (!connection->unsent.empty()) {
        const std::string unsent = connection->unsent.take();
        socket->write(unsent.data(), static_cast<qint64>(unsent.size()));
    }
    const std::uint64_t id = connection->id;
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { removeConnection(id); });
    return socket;
}

void HTTPPushServer::removeConnection(std::uint64_t id)
{
    Connection *connection = find(id);
    if (connection && shouldLinger(*connection))
        startLingering(*connection);
    else
        closeConnection(id);
}

bool HTTPPushServer::shouldLinger(const Connection &connection) const
{
    return connection.fd >= 0 && connection.answered && connection.unsent.empty() && !connection.requestRead &&
        !connection.inputEnded && !connection.lingering;
}

void HTTPPushServer::startLingering(Connection &connection)
{
    connection.lingering = true;
    connection.parser = HTTPRequestParser(); // what came of the request is of no more use
    account(connection);
    // The answer is out: the client reads it, then the end of it.
    ::shutdown(connection.fd, SHUT_WR);
    connection.deadline = Clock::now() + kLingerTime;
    armSweep(connection.deadline);
    if (connection.readNotifier)
        connection.readNotifier->setEnabled(true);
}

void HTTPPushServer::closeConnection(std::uint64_t id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    std::unique_ptr<Connection> connection = std::move(it->second);
    m_connections.erase(it);
    releaseBudget(*connection);
    m_bufferedBytes -= connection->accounted;
    // By now its request, and what its handler made of it, are gone.
    m_freedMemory.noteFreed(connection->largest);
    disposeNotifier(connection->readNotifier);
    disposeNotifier(connection->writeNotifier);
    if (connection->fd >= 0) {
        // Bytes left unread (a pipelined request) would turn the close into a reset, which can
        // cost the peer the answer it has not read yet: they are read and dropped first.
        if (connection->answered)
            discardInput(connection->fd);
        ::close(connection->fd);
    }
    if (QTcpSocket *socket = connection->socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool HTTPPushServer::makeRoom()
{
    std::vector<ConnectionPlace> places;
    while (m_connections.size() >= m_connectionLimit) {
        const auto now = Clock::now();
        places.clear();
        places.reserve(m_connections.size());
        for (const auto &[id, connection] : m_connections)
            places.push_back(placeOf(*connection, now));
        const auto chosen = ConnectionPlace::givingWay(places);
        if (!chosen)
            return false;
        const std::uint64_t id = places[*chosen].order;
        if (places[*chosen].stage == ConnectionPlace::Stage::bodyArriving) {
            // Its body trickles in while a request sent whole would be done at once: answered as
            // too slow. Lingering, it gives way in turn (unless its answer could not go out now).
            Connection *slowest = find(id);
            answerUnread(*slowest, 408, "Request timed out");
            if (Connection *still = find(id); still && !still->lingering)
                closeConnection(id);
            continue;
        }
        if (places[*chosen].stage == ConnectionPlace::Stage::readWaiting) {
            // A read with nothing to lose: its client is told to ask again, and its answer, when
            // it comes, is dropped.
            Connection *waiting = find(id);
            sendResponse(HTTPConnection(this, id), 503, std::move(*waiting->busyAnswer), "application/json",
                         retryAfterLine());
            if (find(id))
                closeConnection(id);
            continue;
        }
        closeConnection(id); // what arrived is no request to handle
    }
    return true;
}

ConnectionPlace HTTPPushServer::placeOf(const Connection &connection, Clock::time_point now) const
{
    using Stage = ConnectionPlace::Stage;
    if (connection.lingering)
        return ConnectionPlace { connection.id, Stage::lingering };
    if (connection.answered && connection.fd >= 0 && !connection.unsent.empty())
        return ConnectionPlace { connection.id, Stage::answerUntaken, {}, 0, now - connection.lastTaken };
    if (connection.handedOver && connection.busyAnswer && !connection.answered)
        return ConnectionPlace { connection.id, Stage::readWaiting };
    if (connection.handedOver || connection.waitingForBudget)
        return ConnectionPlace { connection.id, Stage::kept };
    if (!connection.parser.hasHead())
        return ConnectionPlace { connection.id, connection.heard ? Stage::headArriving : Stage::silent };
    return ConnectionPlace { connection.id, Stage::bodyArriving, now - connection.bodySince,
                             connection.parser.bodyReceived() };
}

void HTTPPushServer::account(Connection &connection)
{
    const std::size_t now = connection.parser.bufferedBytes();
    m_bufferedBytes = m_bufferedBytes - connection.accounted + now;
    connection.accounted = now;
    connection.largest = std::max(connection.largest, now);
}

void HTTPPushServer::enforceBufferLimit()
{
    while (m_bufferedBytes > m_bufferLimit) {
        Connection *largest = nullptr;
        for (auto &[id, connection] : m_connections) {
            if (!connection->handedOver && (!largest || connection->accounted > largest->accounted))
                largest = connection.get();
        }
        if (!largest || largest->accounted == 0)
            return;
        answerBusy(*largest);
    }
}

void HTTPPushServer::restartTimer(Connection &connection)
{
    if (connection.longLived) {
        connection.deadline = Clock::time_point::max();
        return;
    }
    connection.deadline = Clock::now() + m_requestTimeout;
    armSweep(connection.deadline);
}

void HTTPPushServer::armSweep(Clock::time_point deadline)
{
    // Deadlines mostly come in order, so the timer is rarely restarted: when it fires it
    // finds the next one.
    if (deadline >= m_sweepAt)
        return;
    m_sweepAt = deadline;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    m_sweep->start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

void HTTPPushServer::sweepTimedOut()
{
    m_sweepAt = Clock::time_point::max();
    const auto now = Clock::now();
    std::vector<std::uint64_t> expired;
    Clock::time_point next = Clock::time_point::max();
    for (const auto &[id, connection] : m_connections) {
        if (connection->longLived)
            continue;
        if (connection->deadline <= now)
            expired.push_back(id);
        else
            next = std::min(next, connection->deadline);
    }
    for (const std::uint64_t id : expired) {
        Connection *connection = find(id);
        if (!connection)
            continue;
        // Kept waiting for room by the server itself: told to try again. Its client may still
        // be sending the body, so the answer lingers like every answer given before the end of
        // the request, or the client would meet a reset instead.
        if (connection->waitingForBudget && !connection->answered) {
            answerBusy(*connection);
            continue;
        }
        // Too slow to deliver its request (or to take its answer), or done lingering: dropped.
        closeConnection(id);
    }
    if (next != Clock::time_point::max())
        armSweep(next);
}

HTTPPushServer::Connection *HTTPPushServer::find(std::uint64_t id) const
{
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second.get();
}

HTTPPushServer::Connection *HTTPPushServer::find(const HTTPConnection &handle) const
{
    if (handle.m_server != this)
        return nullptr;
    return find(handle.m_id);
}

} // namespace quillpane
