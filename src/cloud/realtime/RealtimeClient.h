#pragma once

// The client of the hosted service's realtime socket, behind an interface so the channel
// manager can be tested with a fake. The operations, in the order the manager uses them:
// create (Factory), connect, channel, RealtimeChannel::postgresChanges, RealtimeChannel::subscribe,
// RealtimeChangeStream::next, RealtimeChannel::unsubscribe, disconnect.

#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillpane {

class RealtimeChannel;

class RealtimeClient
{
public:
    struct Options
    {
        // Sent as the "apikey" request header and query item.
        std::string apiKey;
        std::chrono::milliseconds heartbeatInterval { 25000 };
        std::chrono::milliseconds reconnectDelay { 7000 };
        // Longest wait for the answer to a join or a leave.
        std::chrono::milliseconds timeout { 10000 };
        // A join refused for its access token ends the client: the same token would be refused again.
        bool disconnectOnSessionLoss = true;
        // subscribe() connects a client that is not connected.
        bool connectOnSubscribe = true;
        // Reconnect attempts after an unexpected close, before the client gives up.
        int maxRetryAttempts = 5;
        // Asked for the token at every join; the manager's returns the same token every time.
        std::function<std::string()> accessToken;
        // Trusted besides the system's roots. Tests only: the program never sets it.
        QList<QSslCertificate> extraCACertificates;
    };

    // Creates a client for the socket URL (the service's realtime URL; "/websocket", "apikey"
    // and "vsn" are added by the client). Nothing is sent until connect().
    using Factory = std::function<std::shared_ptr<RealtimeClient>(const QUrl &socketURL, Options options)>;

    virtual ~RealtimeClient() = default;

    // Opens the socket. `done` runs on a later turn once the socket is open or the attempt
    // failed; no failure is reported (a failed attempt is retried as after a drop). A client
    // that gave up (its retry attempts spent, or its token refused) stays closed.
    virtual void connect(std::function<void()> done) = 0;

    // The channel of that name, made with default settings on first use.
    virtual std::shared_ptr<RealtimeChannel> channel(const std::string &name) = 0;

    // Closes the socket normally and ends every channel's stream; no reconnect follows.
    virtual void disconnect() = 0;

    virtual bool isConnected() const = 0;
};

// The message a client gives for a URL it will not open, or nullopt for one it will: "ws" only
// to this machine (the access token would travel in clear), else "wss".
std::optional<std::string> realtimeURLRefusal(const QUrl &socketURL);

} // namespace quillpane
