#pragma once

// The realtime client on QWebSocket: the channel protocol of the hosted service (JSON text
// frames of "topic", "event", "payload", "ref", "join_ref"), a heartbeat, reconnects with
// rejoins after a drop, and TLS checked as every other connection of the program is. Every
// delay runs on the Scheduler, so tests move time instead of waiting for it.

#include "cloud/realtime/RealtimeClient.h"
#include "model/JsonFwd.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWebSocket;

namespace quillpane {

class Scheduler;
class WebSocketRealtimeChannel;

class WebSocketRealtimeClient : public QObject, public RealtimeClient
{
    Q_OBJECT

public:
    // Largest message read from the server; a larger one closes the socket (and a reconnect follows).
    static constexpr std::int64_t kMaxMessageBytes = 8 * 1024 * 1024;

    WebSocketRealtimeClient(const QUrl &socketURL, Options options, Scheduler &scheduler);
    ~WebSocketRealtimeClient() override;

    // The factory the program hands to the channel manager.
    static Factory factory(Scheduler &scheduler);

    void connect(std::function<void()> done) override;
    std::shared_ptr<RealtimeChannel> channel(const std::string &name) override;
    void disconnect() override;
    bool isConnected() const override;

    // The URL the socket opens: the socket URL + "/websocket", with "apikey" and "vsn" added.
    QUrl endpointURL() const { return m_endpoint; }
    // Why the URL is refused, when it is; such a client never opens a socket.
    const std::optional<std::string> &refusal() const { return m_refusal; }
    // Reconnect attempts made since the last successful join (or open without channels).
    int reconnectAttempts() const { return m_attempts; }
    // True once the client gave up reconnecting or ended for a refused token.
    bool hasEnded() const { return m_ended; }

    // For the channels.
    const Options &options() const { return m_options; }
    Scheduler &scheduler() { return m_scheduler; }
    std::string makeRef();
    void send(const Json &frame);
    void joinSucceeded();
    // A join refused for the access token: the client closes and stays closed.
    void endForRefusedToken();

private:
    enum class State { idle, connecting, open, waitingToReconnect };

    void open();
    void onConnected();
    void onDisconnected();
    void onTextMessage(const QString &text);
    void heartbeat();
    void scheduleHeartbeat();
    void stopTimers();
    void runConnectWaiters();
    void end(const std::string &reason);

    QUrl m_endpoint;
    Options m_options;
    Scheduler &m_scheduler;
    std::optional<std::string> m_refusal;
    QWebSocket *m_socket = nullptr;
    State m_state = State::idle;
    bool m_ended = false;
    int m_attempts = 0;
    std::uint64_t m_ref = 0;
    std::optional<std::string> m_pendingHeartbeatRef;
    std::uint64_t m_heartbeatTask = 0;
    std::uint64_t m_reconnectTask = 0;
    std::vector<std::function<void()>> m_connectWaiters;
    std::map<std::string, std::shared_ptr<WebSocketRealtimeChannel>> m_channels;
};

} // namespace quillpane
