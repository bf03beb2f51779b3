#pragma once

// The realtime card channel: one connection to the hosted service behind the cloud account,
// authorised by a short-lived token from the cloud API and renewed shortly before it expires,
// listening for "card_data" row changes.
//
// A row change becomes a push to the local card with that push identifier, marked as coming
// from the cloud so the card store does not send it back, and the row's notification is posted.
//
// Every connect carries a generation that disconnect() advances: a connect overtaken by a
// disconnect at any of its waits closes what it made and changes no state, so switching the
// channel off always ends idle.

#include "cloud/APIClient.h"
#include "cloud/RealtimeConnectionControl.h"
#include "cloud/realtime/RealtimeChangeEvent.h"
#include "cloud/realtime/RealtimeClient.h"
#include "model/cloud/RealtimeToken.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class CardPushSink;
class Clock;
class PushNotificationPoster;
class RealtimeChangeStream;
class RealtimeChannel;

class SupabaseRealtimeManager : public RealtimeConnectionControl
{
    Q_OBJECT

public:
    // What a connection needs. Borrowed; they must outlive the manager. Without them (the
    // row-handling-only form) connect() fails with "Cloud service not configured".
    struct Connection
    {
        // The stored account token and the current workspace, read at each connect.
        std::function<std::optional<std::string>()> accountToken;
        std::function<std::optional<std::string>()> workspaceId;
        std::function<void(APIClient::Done<RealtimeToken>)> fetchToken;
        RealtimeClient::Factory makeClient;
        Scheduler *scheduler = nullptr;
        const Clock *clock = nullptr;
        // Trusted besides the system's roots by the clients made. Tests only.
        QList<QSslCertificate> extraCACertificates {};
    };

    static constexpr const char *kChannelName = "card_data_changes";
    // How long after a successful join the change consumer starts.
    static constexpr std::chrono::milliseconds kSettleDelay { 300 };
    // The refresh comes this long before the expiry, but never sooner than kMinRefreshDelay.
    static constexpr std::chrono::seconds kRefreshLead { 60 };
    static constexpr std::chrono::seconds kMinRefreshDelay { 30 };

    // Both borrowed; they must outlive the manager.
    SupabaseRealtimeManager(CardPushSink &cards, PushNotificationPoster &notifications, QObject *parent = nullptr);
    SupabaseRealtimeManager(CardPushSink &cards, PushNotificationPoster &notifications, Connection connection,
                            QObject *parent = nullptr);
    ~SupabaseRealtimeManager() override;

    // true after a connect whose subscription succeeded, until disconnect(): the outcome of the
    // last connect, not the socket's live state (the client reconnects a dropped socket itself).
    bool isConnected() const override { return m_isConnected; }
    bool isConnecting() const override { return m_isConnecting; }
    // The last connect failure; cleared when a connect starts, kept by disconnect().
    const std::optional<std::string> &connectionError() const override { return m_connectionError; }

    // Starts a connection unless one is up or being made. Returns at once.
    void connect() override;
    // Ends the connection (the channel leaves and the socket closes on a later turn). Returns
    // at once with every field cleared.
    void disconnect() override;

    // The workspace whose rows are applied; rows of another workspace are dropped. Copied
    // from the settings at each connect, so a change of workspace waits for the next one.
    const std::optional<std::string> &currentWorkspaceId() const { return m_currentWorkspaceId; }
    void setCurrentWorkspaceId(std::optional<std::string> workspaceId);

    // Applies one change, on the main thread. Never throws: a bad row is dropped (logged
    // where it gets that far). The push happens before returning; the notification is
    // posted on a later turn of the event loop, not waited for.
    void handleCardDataChange(const RealtimeChangeEvent &event);

    // For tests and the settings pane's diagnostics.
    bool hasClient() const { return m_client != nullptr; }
    bool hasChannel() const { return m_channel != nullptr; }
    bool hasRefreshTimer() const { return m_refreshTask != 0; }
    // The channel is subscribed and the short settle before taking changes is under way.
    bool isSettling() const { return m_settleTask != 0; }
    const std::optional<RealtimeToken> &currentToken() const { return m_currentToken; }

    // The socket URL for a token's service URL: "wss" for "https", else "ws", path
    // "/realtime/v1", the rest kept. The error text when none can be formed.
    struct SocketURL
    {
        QUrl url;
        std::optional<std::string> error;
    };
    static SocketURL socketURLFor(const std::string &supabaseUrl);
    // Time from `now` to the refresh of a token expiring at `expiresAt`; nullopt when the
    // text is no internet date-time (a fraction of a second optional).
    static std::optional<std::chrono::milliseconds> refreshDelay(const std::string &expiresAt,
                                                            std::chrono::system_clock::time_point now);

private:
    struct Attempt;

    void connectWithToken(const std::shared_ptr<Attempt> &attempt, const RealtimeToken &token);
    void subscribeToCardData(const std::shared_ptr<Attempt> &attempt);
    void finishConnect(bool subscribed);
    // The attempt when it is still the manager's current one, else null.
    std::shared_ptr<Attempt> current(const std::weak_ptr<Attempt> &attempt) const;
    void consumeChanges(std::shared_ptr<RealtimeChangeStream> stream);
    void scheduleTokenRefresh();
    void cancelRefreshTimer();
    void refreshToken();
    // Leaves the channel, then closes the client, on a later turn.
    void closeLater(std::shared_ptr<RealtimeChannel> channel, std::shared_ptr<RealtimeClient> client);
    void setConnectionError(std::optional<std::string> error);
    void setFlags(bool connected, bool connecting);

    CardPushSink &m_cards;
    PushNotificationPoster &m_notifications;
    Connection m_connection;

    bool m_isConnected = false;
    bool m_isConnecting = false;
    std::optional<std::string> m_connectionError;
    std::shared_ptr<RealtimeClient> m_client;
    std::shared_ptr<RealtimeChannel> m_channel;
    std::shared_ptr<RealtimeChangeStream> m_changes;
    Scheduler::TaskId m_refreshTask = 0;
    std::optional<RealtimeToken> m_currentToken;
    std::optional<std::string> m_currentWorkspaceId;
    // Advanced by disconnect(); a connect or refresh started under an older one is superseded.
    std::uint64_t m_generation = 0;
    std::shared_ptr<Attempt> m_attempt;
    Scheduler::TaskId m_settleTask = 0;
    // Clients handed to closeLater() and not yet closed.
    std::vector<std::shared_ptr<RealtimeClient>> m_closing;
};

} // namespace quillpane
