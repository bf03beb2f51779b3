/*
 * Connects to the realtime service over one QWebSocket and routes incoming frames to a map of
 * named channels, which it also tells of each open and drop. connect() opens the socket from idle
 * and queues its callback; runConnectWaiters posts the queued callbacks to the event loop whenever
 * the state settles: open, drop, give-up or disconnect. While open, a heartbeat goes out every
 * heartbeatInterval, and one left unanswered aborts the socket. A drop not caused by disconnect()
 * or end() schedules open() after reconnectDelay, until maxRetryAttempts is used up and end()
 * closes every channel for good. Timers are Scheduler tasks held by id, with 0 meaning none
 * pending.
 */
#include "cloud/realtime/WebSocketRealtimeClient.h"

#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "cloud/realtime/RealtimeChannel.h"
#include "cloud/realtime/RealtimeFrame.h"
#include "platform/RunLater.h"
#include "platform/Scheduler.h"
#include "cloud/realtime/WebSocketRealtimeChannel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <utility>

namespace quillpane {

namespace {

// Trailing slashes are stripped so the path gets exactly one "/websocket": "/realtime/v1//"
// becomes "/realtime/v1/websocket", and an empty path becomes "/websocket".
QUrl makeEndpoint(const QUrl &socketURL, const std::string &apiKey)
{
    QUrl url(socketURL);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/websocket"));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("apikey"),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(apiKey))));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

} // namespace

// m_endpoint reads options.apiKey before m_options moves from it; this holds only because
// m_endpoint is declared before m_options and members initialize in declaration order. A refused
// URL still gets an endpoint but never a socket, so every later use of m_socket sits behind a
// check of m_refusal, m_socket or the state.
WebSocketRealtimeClient::WebSocketRealtimeClient(const QUrl &socketURL, Options options, Scheduler &scheduler)
    : m_endpoint(makeEndpoint(socketURL, options.apiKey))
    , m_options(std::move(options))
    , m_scheduler(scheduler)
    , m_refusal(realtimeURLRefusal(socketURL))
{
    if (m_refusal)
        return;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    // Only wss endpoints with TLS support get a configuration; extra CA certificates are added to
    // the defaults rather than replacing them.
    if (m_endpoint.scheme() == QLatin1String("wss") && QSslSocket::supportsSsl()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        if (!m_options.extraCACertificates.isEmpty())
            configuration.addCaCertificates(m_options.extraCACertificates);
        m_socket->setSslConfiguration(configuration);
    }
    QObject::connect(m_socket, &QWebSocket::connected, this, &WebSocketRealtimeClient::onConnected);
    QObject::connect(m_socket, &QWebSocket::disconnected, this, &WebSocketRealtimeClient::onDisconnected);
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketRealtimeClient::onTextMessage);
    // Certificate errors are never ignored: the handshake fails and the socket closes.
    QObject::connect(m_socket, &QWebSocket::sslErrors, this, [](const QList<QSslError> &errors) {
        if (!errors.isEmpty())
            printLine("Realtime: TLS error - " + errors.first().errorString().toStdString());
    });
}

// Channels are closed (pending subscribes fail, leaves complete) and then detached, so a channel
// that outlives the client stops using it. Signals are cut before the abort so onDisconnected
// cannot run and schedule a reconnect on a client being destroyed.
WebSocketRealtimeClient::~WebSocketRealtimeClient()
{
    stopTimers();
    for (auto &[name, channel] : m_channels) {
        channel->close("Disconnected");
        channel->detach();
    }
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

// The scheduler is captured by reference, so it must outlive every client the factory makes.
RealtimeClient::Factory WebSocketRealtimeClient::factory(Scheduler &scheduler)
{
    return [&scheduler](const QUrl &socketURL, Options options) -> std::shared_ptr<RealtimeClient> {
        return std::make_shared<WebSocketRealtimeClient>(socketURL, std::move(options), scheduler);
    };
}

// The waiter is always queued first so that every answer, even an immediate one, goes through
// runConnectWaiters. A refused, ended or open client answers at once, connecting or
// waitingToReconnect only queues, and idle opens. The callback also runs when no connection came
// about, so callers check isConnected().
void WebSocketRealtimeClient::connect(std::function<void()> done)
{
    if (done)
        m_connectWaiters.push_back(std::move(done));
    if (m_refusal || m_ended || m_state == State::open) {
        runConnectWaiters();
        return;
    }
    if (m_state == State::idle)
        open();
}

// One channel per name: the first call creates it, later calls return the same object. Nothing is
// joined here.
std::shared_ptr<RealtimeChannel> WebSocketRealtimeClient::channel(const std::string &name)
{
    auto &channel = m_channels[name];
    if (!channel)
        channel = std::make_shared<WebSocketRealtimeChannel>(name, *this);
    return channel;
}

// Resets the attempt count and leaves the client idle, so a later connect() opens afresh. From
// waitingToReconnect there is no socket to close; stopTimers has already cancelled the pending
// reconnect.
void WebSocketRealtimeClient::disconnect()
{
    stopTimers();
    m_attempts = 0;
    const bool wasUp = m_state == State::open || m_state == State::connecting;
    m_state = State::idle;
    for (auto &[name, channel] : m_channels)
        channel->close("Disconnected");
    // Idle before the close: onDisconnected then does not take our own close for a drop.
    if (wasUp)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    runConnectWaiters();
}

bool WebSocketRealtimeClient::isConnected() const
{
    return m_state == State::open;
}

// Refs are decimal strings of one per-client counter that starts at "1" and rises by one per call,
// shared by heartbeats and channel frames.
std::string WebSocketRealtimeClient::makeRef()
{
    return std::to_string(++m_ref);
}

// Frames sent while not open are dropped, not queued; after a reconnect onConnected tells each
// channel, which may join again.
void WebSocketRealtimeClient::send(const Json &frame)
{
    if (m_state != State::open)
        return;
    m_socket->sendTextMessage(QString::fromStdString(json::dump(frame)));
}

void WebSocketRealtimeClient::joinSucceeded()
{
    m_attempts = 0;
}

// Without disconnectOnSessionLoss the refusal leaves the client running. end() runs before the
// close, so the onDisconnected that follows sees m_ended and schedules no reconnect.
void WebSocketRealtimeClient::endForRefusedToken()
{
    if (!m_options.disconnectOnSessionLoss)
        return;
    printLine("Realtime: the server refused the access token; the client stops");
    end("The server refused the access token");
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
}

// When open runs as the scheduled reconnect, that task has already fired, so its id is forgotten
// and stopTimers never cancels it.
void WebSocketRealtimeClient::open()
{
    m_reconnectTask = 0;
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_state = State::idle; // a leftover socket of an earlier close, not a drop
        m_socket->abort();
    }
    m_state = State::connecting;
    QNetworkRequest request(m_endpoint);
    request.setRawHeader("apikey", QByteArray::fromStdString(m_options.apiKey));
    m_socket->open(request);
}

// The call comes before "|| joining" so every channel is told; the other order would stop at the
// first channel that sent a join. When joins go out, m_attempts is reset only by joinSucceeded, so
// a server that accepts sockets but refuses joins still uses up attempts.
void WebSocketRealtimeClient::onConnected()
{
    m_state = State::open;
    m_pendingHeartbeatRef.reset();
    scheduleHeartbeat();
    bool joining = false;
    for (auto &[name, channel] : m_channels)
        joining = channel->socketOpened() || joining;
    // The attempts count again from zero once the channels are back, not at a bare open.
    if (!joining)
        m_attempts = 0;
    runConnectWaiters();
}

// Timers stop first so no heartbeat aborts or reopens a dead socket. With maxRetryAttempts 3 and
// no successful join in between, drops one to three schedule reconnects as attempts 1 to 3, and
// the fourth drop ends the client. Waiters run on both paths, so a pending connect() learns of the
// drop instead of waiting for the reconnect.
void WebSocketRealtimeClient::onDisconnected()
{
    stopTimers();
    if (m_ended || m_state == State::idle)
        return;
    for (auto &[name, channel] : m_channels)
        channel->socketLost();
    if (m_attempts >= m_options.maxRetryAttempts) {
        printLine("Realtime: connection lost; gave up after " + std::to_string(m_attempts) + " attempts");
        end("Connection lost");
        runConnectWaiters();
        return;
    }
    ++m_attempts;
    m_state = State::waitingToReconnect;
    printLine("Realtime: connection lost; reconnecting in " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(m_options.reconnectDelay).count()) +
              "s (attempt " + std::to_string(m_attempts) + " of " + std::to_string(m_options.maxRetryAttempts) + ")");
    // The task captures this; stopTimers cancels it, including from the destructor.
    m_reconnectTask = m_scheduler.schedule(m_options.reconnectDelay, [this] { open(); });
    runConnectWaiters();
}

// Unparsable frames are ignored. Frames on "phoenix" only clear the pending heartbeat when their
// ref matches it. A topic such as "realtime:room1" goes to channel "room1", and frames for unknown
// names are dropped.
void WebSocketRealtimeClient::onTextMessage(const QString &text)
{
    const auto frame = parseRealtimeFrame(text.toStdString());
    if (!frame)
        return;
    if (frame->topic == "phoenix") {
        if (frame->event == "phx_reply" && m_pendingHeartbeatRef && frame->ref == *m_pendingHeartbeatRef)
            m_pendingHeartbeatRef.reset();
        return;
    }
    static constexpr std::string_view kPrefix = "realtime:";
    if (frame->topic.compare(0, kPrefix.size(), kPrefix) != 0)
        return;
    const auto it = m_channels.find(frame->topic.substr(kPrefix.size()));
    if (it == m_channels.end())
        return;
    // The channel may end the client (a refused token); keep it alive through the call.
    auto channel = it->second;
    channel->handleMessage(frame->event, frame->payload, frame->ref);
}

// The task has fired, so its id is cleared. An abort here leaves the state open, so onDisconnected
// takes it for a drop and starts the reconnect path.
void WebSocketRealtimeClient::heartbeat()
{
    m_heartbeatTask = 0;
    if (m_state != State::open)
        return;
    if (m_pendingHeartbeatRef) {
        // The last heartbeat went unanswered: the connection is dead even if TCP has not noticed.
        printLine("Realtime: heartbeat unanswered; reconnecting");
        m_socket->abort();
        return;
    }
    m_pendingHeartbeatRef = makeRef();
    send(realtimeFrameJson("phoenix", "heartbeat", Json::object(), *m_pendingHeartbeatRef));
    scheduleHeartbeat();
}

// Cancels any pending beat so that at most one heartbeat task is ever scheduled.
void WebSocketRealtimeClient::scheduleHeartbeat()
{
    if (m_heartbeatTask)
        m_scheduler.cancel(m_heartbeatTask);
    m_heartbeatTask = m_scheduler.schedule(m_options.heartbeatInterval, [this] { heartbeat(); });
}

void WebSocketRealtimeClient::stopTimers()
{
    if (m_heartbeatTask)
        m_scheduler.cancel(m_heartbeatTask);
    if (m_reconnectTask)
        m_scheduler.cancel(m_reconnectTask);
    m_heartbeatTask = 0;
    m_reconnectTask = 0;
    m_pendingHeartbeatRef.reset();
}

// The waiters are moved out first, so a waiter that calls connect() again queues for the next
// round instead of joining this one; clear() empties the moved-from vector, whose contents are
// otherwise unspecified.
void WebSocketRealtimeClient::runConnectWaiters()
{
    auto waiters = std::move(m_connectWaiters);
    m_connectWaiters.clear();
    // Through the application object with a guard: a waiter may drop the last reference to the client.
    for (auto &waiter : waiters)
        runLater(QCoreApplication::instance(),
                 [guard = QPointer<WebSocketRealtimeClient>(this), waiter = std::move(waiter)] {
                     if (guard)
                         waiter();
                 });
}

// m_ended is set first, so a later connect() answers at once and onDisconnected ignores the
// closing socket. The socket is not closed here; endForRefusedToken closes it, and after a drop it
// is already gone.
void WebSocketRealtimeClient::end(const std::string &reason)
{
    m_ended = true;
    m_state = State::idle;
    stopTimers();
    for (auto &[name, channel] : m_channels)
        channel->close(reason);
}

} // namespace quillpane
