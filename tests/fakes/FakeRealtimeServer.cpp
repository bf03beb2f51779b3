/*
 * Runs a local WebSocket server that speaks enough of a channel protocol for client tests. Each
 * accepted socket gets a Connection entry and a Handshake record, and every JSON object it sends
 * is stored in frames and handed to onFrame. Joins, leaves and heartbeats are answered with
 * phx_reply frames built by reply() and written by send(). A successful join stores its topic and
 * binding ids on the Connection, and injectChange() later reads them to push row changes.
 * refuseConnections() needs the server that start() or startTLS() creates.
 */
#include "fakes/FakeRealtimeServer.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace quillpane {

// Header names match regardless of case, so "authorization" finds "Authorization"; if a name was
// sent twice, the first value wins.
std::optional<QByteArray> FakeRealtimeServer::Handshake::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::string FakeRealtimeServer::Frame::event() const
{
    // A frame with no event, or a non-string one, yields an empty string, so framesWithEvent("")
    // collects such frames.
    const auto it = frame.find("event");
    return it != frame.end() && it->is_string() ? it->get<std::string>() : std::string();
}

FakeRealtimeServer::FakeRealtimeServer(QObject *parent)
    : QObject(parent)
{
}

FakeRealtimeServer::~FakeRealtimeServer()
{
    // Sockets are children of this object and are destroyed after m_connections and the record
    // vectors. Cutting their signals here stops a late disconnected emission from reaching a
    // handler whose Connection is already freed.
    for (auto &connection : m_connections)
        if (connection->socket)
            QObject::disconnect(connection->socket, nullptr, this, nullptr);
}

bool FakeRealtimeServer::start(std::uint16_t port)
{
    m_server = new QWebSocketServer(QStringLiteral("fake realtime"), QWebSocketServer::NonSecureMode, this);
    return listen(port);
}

bool FakeRealtimeServer::startTLS(const QList<QSslCertificate> &chain, const QSslKey &key)
{
    m_tls = true;
    m_server = new QWebSocketServer(QStringLiteral("fake realtime"), QWebSocketServer::SecureMode, this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    // The TLS server always takes a free port, because startTLS has no port parameter.
    return listen(0);
}

bool FakeRealtimeServer::listen(std::uint16_t port)
{
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeRealtimeServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // The port is read back from the server so that port 0 yields the port actually bound;
    // socketURL() and refuseConnections() reuse it.
    m_port = m_server->serverPort();
    return true;
}

QUrl FakeRealtimeServer::socketURL() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/realtime/v1").arg(m_tls ? "wss" : "ws").arg(m_port));
}

void FakeRealtimeServer::dropConnections()
{
    // abort() closes without a close handshake; the disconnected handler then records the close
    // code and clears the socket pointer.
    for (auto &connection : m_connections)
        if (connection->socket)
            connection->socket->abort();
}

void FakeRealtimeServer::refuseConnections(bool refuse)
{
    if (refuse)
        m_server->close();
    else if (!m_server->isListening())
        m_server->listen(QHostAddress::LocalHost, m_port);
}

void FakeRealtimeServer::injectChange(const std::string &topic, const std::string &type, const Json &record,
                                      const Json &oldRecord, std::optional<std::vector<std::int64_t>> ids)
{
    for (auto &connection : m_connections) {
        if (!connection->socket)
            continue;
        // A connection joined twice to the same topic gets one frame per join, each with that
        // join's own ids.
        for (const auto &[joinedTopic, bindingIds] : connection->joined) {
            if (joinedTopic != topic)
                continue;
            Json data = Json::object();
            data["schema"] = "public";
            data["table"] = "card_data";
            data["commit_timestamp"] = "2024-01-01T00:00:00.000Z";
            data["type"] = type;
            data["record"] = record;
            data["old_record"] = oldRecord;
            data["columns"] = Json::array();
            data["errors"] = nullptr;
            Json payload = Json::object();
            // Without explicit ids, the frame carries the binding ids handed out at that join; for
            // example [31000, 31001] for the first join with two filters.
            payload["ids"] = ids ? Json(*ids) : Json(bindingIds);
            payload["data"] = std::move(data);
            Json frame = Json::object();
            frame["topic"] = topic;
            frame["event"] = "postgres_changes";
            frame["payload"] = std::move(payload);
            frame["ref"] = nullptr;
            send(*connection, frame);
        }
    }
}

std::vector<FakeRealtimeServer::Frame> FakeRealtimeServer::framesWithEvent(const std::string &event) const
{
    std::vector<Frame> out;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(out),
                 [&](const Frame &frame) { return frame.event() == event; });
    return out;
}

int FakeRealtimeServer::openConnections() const
{
    // An aborted socket stays in the list until its disconnected handler clears it, and this
    // counts only sockets still in the connected state.
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(), [](const auto &c) {
        return c->socket && c->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void FakeRealtimeServer::onNewConnection()
{
    // The loop drains every pending socket, because one newConnection signal can cover several
    // accepted connections.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // The index is taken before the handshake is pushed, so Frame::connection points at this
        // connection's entry in handshakes.
        connection->index = static_cast<int>(handshakes.size());
        Handshake handshake;
        handshake.url = socket->requestUrl();
        const QNetworkRequest request = socket->request();
        for (const QByteArray &name : request.rawHeaderList())
            handshake.headers.append({ name, request.rawHeader(name) });
        handshakes.push_back(std::move(handshake));
        // Connection entries are never removed, and unique_ptr keeps each address fixed as the
        // vector grows, so the lambdas can hold this raw pointer.
        Connection *raw = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, raw](const QString &text) { onMessage(*raw, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, raw] {
            closeCodes.push_back(static_cast<int>(raw->socket->closeCode()));
            raw->socket->deleteLater();
            // Clearing the pointer makes send(), dropConnections(), injectChange() and
            // openConnections() skip this connection from now on.
            raw->socket = nullptr;
        });
    }
}

void FakeRealtimeServer::onMessage(Connection &connection, const QString &text)
{
    auto parsed = json::tryParse(text.toStdString());
    // Unparsable text and non-object JSON are neither recorded nor answered.
    if (!parsed || !parsed->is_object())
        return;
    Frame frame { connection.index, *parsed };
    // Every frame is recorded and handed to onFrame before any answer, including stalled and
    // refused joins.
    frames.push_back(frame);
    if (onFrame)
        onFrame(frame);
    const std::string event = frame.event();
    const std::string topic = parsed->value("topic", std::string());
    if (event == "heartbeat") {
        if (answerHeartbeats)
            reply(connection, *parsed, "ok", Json::object());
    } else if (event == "phx_join") {
        // A stalled join gets no reply, and its topic is not recorded as joined.
        if (joinAnswer == JoinAnswer::stall)
            return;
        if (joinAnswer == JoinAnswer::refuse) {
            // A refused join replies with the error reason and does not record the topic, so
            // injectChange() never reaches it.
            reply(connection, *parsed, "error", Json { { "reason", refusalReason } });
            return;
        }
        Json confirmed = Json::array();
        std::vector<std::int64_t> ids;
        const Json &payload = (*parsed)["payload"];
        if (payload.is_object() && payload.contains("config") && payload["config"].is_object() &&
            payload["config"].contains("postgres_changes") && payload["config"]["postgres_changes"].is_array()) {
            // Each filter gets the next id: a first join with two filters confirms ids 31000 and
            // 31001, and the next join starts at 31002.
            for (const Json &filter : payload["config"]["postgres_changes"]) {
                Json binding = Json::object();
                binding["id"] = m_nextBindingId;
                binding["event"] = filter.value("event", std::string());
                binding["schema"] = filter.value("schema", std::string());
                binding["table"] = filter.value("table", std::string());
                ids.push_back(m_nextBindingId++);
                confirmed.push_back(std::move(binding));
            }
        }
        // A join without a postgres_changes config is still recorded, with an empty id list.
        connection.joined.emplace_back(topic, ids);
        reply(connection, *parsed, "ok", Json { { "postgres_changes", confirmed } });
    } else if (event == "phx_leave") {
        // This drops every entry for the topic and replies "ok" even when the topic was never
        // joined.
        std::erase_if(connection.joined, [&](const auto &entry) { return entry.first == topic; });
        reply(connection, *parsed, "ok", Json::object());
    }
}

void FakeRealtimeServer::reply(Connection &connection, const Json &frame, const char *status, Json response)
{
    Json payload = Json::object();
    payload["status"] = status;
    payload["response"] = std::move(response);
    Json out = Json::object();
    out["topic"] = frame.value("topic", std::string());
    out["event"] = "phx_reply";
    out["payload"] = std::move(payload);
    // ref and join_ref are echoed from the request so the client can match the reply to it; they
    // become null when absent.
    out["ref"] = frame.contains("ref") ? frame["ref"] : Json(nullptr);
    out["join_ref"] = frame.contains("join_ref") ? frame["join_ref"] : Json(nullptr);
    send(connection, out);
}

void FakeRealtimeServer::send(Connection &connection, const Json &frame)
{
    if (connection.socket)
        connection.socket->sendTextMessage(QString::fromStdString(json::dump(frame)));
}

} // namespace quillpane
