/*
 * Connects the manager to the realtime service in stages: connect fetches a token,
 * connectWithToken builds the socket URL and the client, subscribeToCardData joins the channel for
 * the card_data table, and after a settle delay finishConnect marks the manager connected and
 * schedules a token refresh. Each stage runs in a callback that goes on only if current() says its
 * Attempt is still m_attempt, so a disconnect or a newer connect ends every older chain. Once
 * connected, consumeChanges pulls one change at a time for as long as the stream is m_changes.
 * Channels and clients are closed on a later turn by closeLater, and m_generation stops a refresh
 * that is still in flight after a disconnect.
 */
#include "cloud/SupabaseRealtimeManager.h"

#include "model/ConsoleLog.h"
#include "model/Iso8601.h"
#include "model/Clock.h"
#include "cloud/realtime/RealtimeChangeStream.h"
#include "cloud/realtime/RealtimeChannel.h"
#include "platform/RunLater.h"

#include <QPointer>

#include <utility>

namespace quillpane {

namespace {

const std::string kLog = "SupabaseRealtime: ";

} // namespace

// One connect, from the token fetch to the end of the subscribe. Only the manager holds it;
// the waits hold it weakly, so a disconnect (which drops it) supersedes every wait at once.
// Whatever the attempt made is in the manager's client and channel fields from the moment it
// is made, so the disconnect that supersedes it also closes it.
struct SupabaseRealtimeManager::Attempt
{
    // The token this attempt connects with; finishConnect logs its URL.
    RealtimeToken token;
    // Made at subscribe but moved into m_changes only after the settle delay, so nothing is
    // consumed before then.
    std::shared_ptr<RealtimeChangeStream> stream;
};

SupabaseRealtimeManager::SocketURL SupabaseRealtimeManager::socketURLFor(const std::string &supabaseUrl)
{
    QUrl url;
    if (!supabaseUrl.empty()) {
        url = QUrl(QString::fromStdString(supabaseUrl), QUrl::StrictMode);
        if (!url.isValid())
            return { {}, std::string("Invalid Supabase URL") };
    }
    // Every scheme other than https, including none, becomes ws; connectWithToken then lets
    // realtimeURLRefusal reject ws to a host that is not this machine.
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/realtime/v1"));
    // A socket needs a host; a text without one (no scheme, or a bare name) forms none.
    if (!url.isValid() || url.host().isEmpty())
        return { {}, std::string("Invalid realtime URL") };
    return { url, std::nullopt };
}

// With the expiry one hour ahead, this returns one hour minus kRefreshLead, or kMinRefreshDelay if
// that is smaller. An expiry that does not parse gives nullopt, and then no refresh is scheduled
// at all.
std::optional<std::chrono::milliseconds> SupabaseRealtimeManager::refreshDelay(
    const std::string &expiresAt, std::chrono::system_clock::time_point now)
{
    const auto expiry = iso8601::parse(expiresAt, iso8601::Fraction::Optional);
    if (!expiry)
        return std::nullopt;
    const std::chrono::milliseconds floor = kMinRefreshDelay;
    // A long-past expiry minus now could overflow the clock's range.
    if (*expiry <= now)
        return floor;
    // duration_cast truncates the remaining time to whole milliseconds before the lead is taken
    // off.
    const auto lead = std::chrono::duration_cast<std::chrono::milliseconds>(*expiry - now) - kRefreshLead;
    return lead > floor ? lead : floor;
}

void SupabaseRealtimeManager::connect()
{
    // A call while connecting or connected does nothing, so a forced reconnect must disconnect
    // first, as refreshToken does.
    if (m_isConnecting || m_isConnected)
        return;
    if (!m_connection.fetchToken || !m_connection.makeClient || !m_connection.scheduler || !m_connection.clock) {
        setConnectionError(std::string("Cloud service not configured"));
        return;
    }
    // The callback must be set and must report a logged-in account.
    if (!m_connection.accountToken || !m_connection.accountToken()) {
        setConnectionError(std::string("Not logged in"));
        return;
    }
    // A failed subscribe leaves its channel and client behind; the socket would stay open
    // beside the new one.
    if (m_channel || m_client) {
        // The fields are cleared at once, so the close that follows on a later turn cannot touch
        // the new attempt's client or channel.
        closeLater(std::exchange(m_channel, nullptr), std::exchange(m_client, nullptr));
    }

    m_isConnecting = true;
    m_connectionError.reset();
    auto attempt = std::make_shared<Attempt>();
    // Replacing m_attempt makes current() reject every callback of an earlier attempt.
    m_attempt = attempt;
    emit stateChanged();

    // Each stage's callback checks this guard first, so nothing is touched if the manager is
    // destroyed before the answer arrives.
    QPointer<SupabaseRealtimeManager> self(this);
    m_connection.fetchToken([self, weak = std::weak_ptr<Attempt>(attempt)](APIResult<RealtimeToken> result) {
        if (!self)
            return;
        const auto attempt = self->current(weak);
        if (!attempt)
            return;
        if (!result.ok()) {
            const std::string description = result.failure->description();
            printLine(kLog + "Failed to get token - " + description);
            // The attempt is dropped before setFlags emits, so observers of stateChanged see no
            // attempt in progress.
            self->m_attempt.reset();
            self->m_connectionError = "Failed to get realtime token: " + description;
            self->setFlags(false, false);
            return;
        }
        // Kept on the manager so scheduleTokenRefresh can read its expiry once the subscribe
        // finishes.
        self->m_currentToken = *result.value;
        self->m_currentWorkspaceId = self->m_connection.workspaceId ? self->m_connection.workspaceId() : std::nullopt;
        attempt->token = *result.value;
        self->connectWithToken(attempt, attempt->token);
    });
}

// Both checks are needed: the lock fails once nothing holds the attempt, and the comparison
// rejects an attempt that is still alive but has been replaced.
std::shared_ptr<SupabaseRealtimeManager::Attempt> SupabaseRealtimeManager::current(
    const std::weak_ptr<Attempt> &attempt) const
{
    auto held = attempt.lock();
    return held && held == m_attempt ? held : nullptr;
}

void SupabaseRealtimeManager::connectWithToken(const std::shared_ptr<Attempt> &attempt, const RealtimeToken &token)
{
    SocketURL socket = socketURLFor(token.supabaseUrl);
    // The refusal is checked only for a URL that was built, so a build error is the one reported.
    if (!socket.error)
        socket.error = realtimeURLRefusal(socket.url);
    if (socket.error) {
        m_attempt.reset();
        m_connectionError = *socket.error;
        setFlags(false, false);
        return;
    }

    RealtimeClient::Options options;
    options.apiKey = token.supabaseAnonKey;
    // The lambda holds a copy of this token, so every join this client makes uses it; a new token
    // needs a new client, which is why a refresh reconnects.
    options.accessToken = [accessToken = token.token] { return accessToken; };
    options.extraCACertificates = m_connection.extraCACertificates;
    // Stored at once, so a disconnect during the connect also closes this client.
    m_client = m_connection.makeClient(socket.url, std::move(options));

    QPointer<SupabaseRealtimeManager> self(this);
    // Only an opened socket reaches this callback. Failed opens are retried inside the client, and
    // the manager stays in the connecting state meanwhile.
    m_client->connect([self, weak = std::weak_ptr<Attempt>(attempt)] {
        if (!self)
            return;
        if (const auto attempt = self->current(weak))
            self->subscribeToCardData(attempt);
    });
}

void SupabaseRealtimeManager::subscribeToCardData(const std::shared_ptr<Attempt> &attempt)
{
    // Without a client the connect ends as a failed subscribe.
    if (!m_client)
        return finishConnect(false);
    m_channel = m_client->channel(kChannelName);
    // The table must be registered before subscribe, because the join sends the bindings known at
    // that moment.
    attempt->stream = m_channel->postgresChanges("public", "card_data");

    QPointer<SupabaseRealtimeManager> self(this);
    const std::weak_ptr<Attempt> weak = attempt;
    m_channel->subscribe([self, weak](std::optional<std::string> error) {
        if (!self || !self->current(weak))
            return;
        if (error) {
            printLine(kLog + "Subscribe error: " + *error);
            // The channel and client stay in their fields after this failure; the next connect
            // closes them.
            return self->finishConnect(false);
        }
        // A short settle before taking changes; a disconnect meanwhile drops the attempt.
        self->m_settleTask = self->m_connection.scheduler->schedule(kSettleDelay, [self, weak] {
            if (!self)
                return;
            // Zeroed first, so a later disconnect does not cancel a task that has already run.
            self->m_settleTask = 0;
            const auto attempt = self->current(weak);
            if (!attempt)
                return;
            // Set before consumeChanges, because its callbacks stop unless their stream is
            // m_changes.
            self->m_changes = attempt->stream;
            self->consumeChanges(attempt->stream);
            self->finishConnect(true);
        });
    });
}

void SupabaseRealtimeManager::finishConnect(bool subscribed)
{
    // Clearing the attempt stops any callback of it that is still waiting.
    const std::shared_ptr<Attempt> attempt = std::exchange(m_attempt, nullptr);
    if (subscribed) {
        m_isConnected = true;
        scheduleTokenRefresh();
        printLine(kLog + "Connected to " + (attempt ? attempt->token.supabaseUrl : std::string()));
    } else {
        m_connectionError = "Failed to subscribe";
    }
    // On failure m_isConnected is still false, because connect returns early while connected.
    setFlags(m_isConnected, false);
}

// Asks for one change. The answer comes on a later turn, so the re-arming below does not nest on
// the stack. It stops on the end of the stream (nullopt) or once the stream is no longer
// m_changes.
void SupabaseRealtimeManager::consumeChanges(std::shared_ptr<RealtimeChangeStream> stream)
{
    QPointer<SupabaseRealtimeManager> self(this);
    std::weak_ptr<RealtimeChangeStream> weak = stream;
    stream->next([self, weak](std::optional<RealtimeChangeEvent> event) {
        const auto stream = weak.lock();
        if (!self || !event || !stream || stream != self->m_changes)
            return;
        self->handleCardDataChange(*event);
        // The handler may have disconnected.
        if (stream == self->m_changes)
            self->consumeChanges(stream);
    });
}

void SupabaseRealtimeManager::scheduleTokenRefresh()
{
    // At most one refresh is pending; each new schedule replaces the last.
    cancelRefreshTimer();
    if (!m_currentToken)
        return;
    const auto delay = refreshDelay(m_currentToken->expiresAt, m_connection.clock->now());
    if (!delay)
        return;
    QPointer<SupabaseRealtimeManager> self(this);
    m_refreshTask = m_connection.scheduler->schedule(*delay, [self] {
        if (!self)
            return;
        // Zeroed before refreshToken so cancelRefreshTimer does not cancel the task that is
        // already running.
        self->m_refreshTask = 0;
        self->refreshToken();
    });
    printLine(kLog + "Token refresh scheduled in " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*delay).count()) + "s");
}

void SupabaseRealtimeManager::cancelRefreshTimer()
{
    // The id is zeroed even when there is no scheduler to cancel it with.
    if (m_refreshTask != 0 && m_connection.scheduler)
        m_connection.scheduler->cancel(m_refreshTask);
    m_refreshTask = 0;
}

void SupabaseRealtimeManager::refreshToken()
{
    QPointer<SupabaseRealtimeManager> self(this);
    // The generation is taken now; every disconnect raises it, so an answer that arrives after one
    // is ignored.
    m_connection.fetchToken([self, generation = m_generation](APIResult<RealtimeToken> result) {
        // Switched off (or renewed) while the token was on its way: stay as the user left it.
        if (!self || generation != self->m_generation)
            return;
        if (result.ok()) {
            // The disconnect must come first, because connect returns early while connected. The
            // token fetched here is not used: connect fetches its own.
            self->disconnect();
            self->connect();
            printLine(kLog + "Token refreshed, reconnecting");
        } else {
            printLine(kLog + "Token refresh failed - " + result.failure->description());
            self->disconnect();
        }
    });
}

void SupabaseRealtimeManager::disconnect()
{
    if (m_changes) {
        // Cancelling drops the stream's waiting request, so no further change reaches
        // handleCardDataChange.
        m_changes->cancel();
        m_changes.reset();
    }
    closeLater(std::exchange(m_channel, nullptr), std::exchange(m_client, nullptr));
    cancelRefreshTimer();
    // A settle task left pending would fire after the disconnect; current() would reject it, but
    // cancelling also clears the id.
    if (m_settleTask != 0)
        m_connection.scheduler->cancel(std::exchange(m_settleTask, 0));
    m_attempt.reset();
    // Invalidates any refresh answer still on its way.
    ++m_generation;
    // With no token, scheduleTokenRefresh schedules nothing until the next connect stores one.
    m_currentToken.reset();
    setFlags(false, false);
    printLine(kLog + "Disconnected");
}

// Leaves the channel first and disconnects the client once the leave is answered or timed out, all
// on a later turn.
void SupabaseRealtimeManager::closeLater(std::shared_ptr<RealtimeChannel> channel,
                                         std::shared_ptr<RealtimeClient> client)
{
    if (!channel && !client)
        return;
    // Kept until closed, so a manager that goes first closes them itself (its clients must not
    // outlive the scheduler they run on).
    if (client)
        m_closing.push_back(client);
    runLater(this, [this, channel = std::move(channel), client = std::move(client)] {
        // finish runs only when the unsubscribe completes, possibly after the manager is gone, so
        // it reaches m_closing through a guard.
        QPointer<SupabaseRealtimeManager> self(this);
        auto finish = [self, client] {
            if (client)
                client->disconnect();
            if (self)
                std::erase(self->m_closing, client);
        };
        if (channel)
            channel->unsubscribe(std::move(finish));
        else
            finish();
    });
}

void SupabaseRealtimeManager::setConnectionError(std::optional<std::string> error)
{
    m_connectionError = std::move(error);
    emit stateChanged();
}

// Emits stateChanged on every call, even when neither flag changes.
void SupabaseRealtimeManager::setFlags(bool connected, bool connecting)
{
    m_isConnected = connected;
    m_isConnecting = connecting;
    emit stateChanged();
}

} // namespace quillpane
