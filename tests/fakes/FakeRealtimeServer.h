#pragma once

// A stand-in for the hosted service's realtime socket on 127.0.0.1: it records the handshake
// and every frame, answers joins, leaves and heartbeats, and on cue refuses or stalls joins,
// stops answering heartbeats, drops every connection, refuses new ones, and sends row changes.

#include "model/Json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace quillpane {

class FakeRealtimeServer : public QObject
{
    Q_OBJECT

public:
    enum class JoinAnswer { ok, refuse, stall };

    struct Handshake
    {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::optional<QByteArray> header(const QByteArray &name) const;
    };

    struct Frame
    {
        int connection = 0; // index into handshakes
        Json frame;
        std::string event() const;
    };

    explicit FakeRealtimeServer(QObject *parent = nullptr);
    ~FakeRealtimeServer() override;

    // Listens on 127.0.0.1 (a free port when 0).
    bool start(std::uint16_t port = 0);
    // The same over TLS with the test's certificate chain (leaf first) and key.
    bool startTLS(const QList<QSslCertificate> &chain, const QSslKey &key);
    std::uint16_t port() const { return m_port; }
    // "ws(s)://127.0.0.1:<port>/realtime/v1", what the client is made with.
    QUrl socketURL() const;

    // Cues.
    JoinAnswer joinAnswer = JoinAnswer::ok;
    std::string refusalReason = "Invalid JWT Token";
    bool answerHeartbeats = true;
    // Closes every open connection at once, without a close handshake.
    void dropConnections();
    // Stops listening (new connections fail) or listens again on the same port.
    void refuseConnections(bool refuse);
    // Sends a "postgres_changes" row change on `topic` to every connection joined to it, with the
    // binding ids handed out at its join unless `ids` is given.
    void injectChange(const std::string &topic, const std::string &type, const Json &record,
                      const Json &oldRecord = Json::object(),
                      std::optional<std::vector<std::int64_t>> ids = std::nullopt);

    // Records.
    std::vector<Handshake> handshakes;
    std::vector<Frame> frames;
    std::vector<Frame> framesWithEvent(const std::string &event) const;
    int openConnections() const;
    // The close code each connection ended with, in the order they ended.
    std::vector<int> closeCodes;
    // Called for every frame received (the peer-check program prints them).
    std::function<void(const Frame &)> onFrame;

private:
    struct Connection
    {
        QWebSocket *socket = nullptr;
        int index = 0;
        // topic -> binding ids handed out at its join
        std::vector<std::pair<std::string, std::vector<std::int64_t>>> joined;
    };

    void onNewConnection();
    void onMessage(Connection &connection, const QString &text);
    void reply(Connection &connection, const Json &frame, const char *status, Json response);
    void send(Connection &connection, const Json &frame);

    bool listen(std::uint16_t port);

    QWebSocketServer *m_server = nullptr;
    bool m_tls = false;
    std::uint16_t m_port = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::int64_t m_nextBindingId = 31000;
};

} // namespace quillpane
