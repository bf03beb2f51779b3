/*
 * Runs one channel of the WebSocket client through the states closed, joining, joined and leaving,
 * then back to closed. subscribe arms a join time-out and sends phx_join, or has the client
 * connect first, in which case socketOpened sends it. The join reply confirms each binding
 * registered with postgresChanges and gives it the id that deliverChange uses to route changes to
 * its stream. The client drives the channel through socketOpened, socketLost, handleMessage and
 * detach. close is the one way back to closed: it clears both refs, answers a waiting subscribe
 * and ends every stream. Completions go through post, so they run on a later turn and are dropped
 * once the channel is destroyed.
 */
#include "cloud/realtime/WebSocketRealtimeChannel.h"

#include "model/Json.h"
#include "cloud/realtime/RealtimeChangeStream.h"
#include "cloud/realtime/RealtimeFrame.h"
#include "platform/RunLater.h"
#include "platform/Scheduler.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <utility>

namespace quillpane {

namespace {

// The service gives no code for a refused token, only its reason text ("Invalid JWT Token",
// "InvalidJWTToken: Token has expired …"); those are the refusals that retrying cannot mend.
bool refusedForToken(const std::string &reason)
{
    // "Invalid JWT Token" lowercases to text containing "jwt" and counts; "Too many channels" does
    // not. Any reason that mentions a token counts.
    std::string lower(reason);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("token") != std::string::npos || lower.find("jwt") != std::string::npos;
}

// Takes the response's "reason" text, else the response itself if it is text, else "error" for
// null, else the JSON as described.
std::string describeRefusal(const Json &response)
{
    if (response.is_object()) {
        const auto reason = response.find("reason");
        if (reason != response.end() && reason->is_string())
            return reason->get<std::string>();
    }
    if (response.is_string())
        return response.get<std::string>();
    return response.is_null() ? std::string("error") : json::describe(response);
}

} // namespace

WebSocketRealtimeChannel::WebSocketRealtimeChannel(std::string name, WebSocketRealtimeClient &client)
    : m_name(std::move(name))
    , m_client(&client)
{
}

WebSocketRealtimeChannel::~WebSocketRealtimeChannel()
{
    // The time-out callbacks capture this, so they must not outlive the channel.
    cancelTask(m_joinTimeoutTask);
    cancelTask(m_leaveTimeoutTask);
}

std::shared_ptr<RealtimeChangeStream> WebSocketRealtimeChannel::postgresChanges(const std::string &schema,
                                                                                const std::string &table)
{
    auto stream = std::make_shared<RealtimeChangeStream>();
    // The id stays unset until a join reply confirms the binding; a binding added after a join is
    // sent only with the next join.
    m_bindings.push_back(Binding { schema, table, stream, std::nullopt });
    return stream;
}

void WebSocketRealtimeChannel::subscribe(SubscribeDone done)
{
    // m_client is null after detach.
    if (!m_client) {
        post([done = std::move(done)] { done("Disconnected"); });
        return;
    }
    if (const auto &refusal = m_client->refusal()) {
        post([done = std::move(done), message = *refusal] { done(message); });
        return;
    }
    if (m_client->hasEnded()) {
        post([done = std::move(done)] { done("The client has stopped"); });
        return;
    }
    // Every state but closed refuses, leaving included.
    if (m_state != State::closed) {
        post([done = std::move(done)] { done("tried to subscribe multiple times"); });
        return;
    }
    m_subscribeDone = std::move(done);
    m_state = State::joining;
    m_joinTimeoutTask = m_client->scheduler().schedule(m_client->options().timeout, [this] {
        m_joinTimeoutTask = 0;
        close("Subscribe timed out");
    });
    // When the client is neither connected nor allowed to connect, the join waits for
    // socketOpened, and the time-out keeps running.
    if (m_client->isConnected())
        sendJoin();
    else if (m_client->options().connectOnSubscribe)
        m_client->connect(nullptr);
}

void WebSocketRealtimeChannel::unsubscribe(std::function<void()> done)
{
    // Waiters pile up while a leave is under way; finishLeave answers all of them.
    if (done)
        m_leaveDone.push_back(std::move(done));
    if (m_state == State::leaving)
        return;
    const bool joined = m_state == State::joined || m_state == State::joining;
    // With nothing joined or no socket, there is nothing to tell the server, so the channel closes
    // at once and the waiters are posted.
    if (!joined || !m_client || !m_client->isConnected()) {
        close("Channel left");
        return;
    }
    const std::string joinRef = m_joinRef;
    cancelTask(m_joinTimeoutTask);
    // A subscribe still waiting for its join reply is answered with "Channel left".
    finishSubscribe("Channel left");
    m_state = State::leaving;
    m_leaveRef = m_client->makeRef();
    m_client->send(realtimeFrameJson(topic(), "phx_leave", Json::object(), m_leaveRef, joinRef));
    // A leave that gets no answer is treated as answered.
    m_leaveTimeoutTask = m_client->scheduler().schedule(m_client->options().timeout, [this] {
        m_leaveTimeoutTask = 0;
        onLeaveReply();
    });
}

// Returns whether the channel needs the socket; a joined channel joins again on a new socket.
bool WebSocketRealtimeChannel::socketOpened()
{
    if (m_state != State::joining && m_state != State::joined)
        return false;
    m_state = State::joining;
    sendJoin();
    return true;
}

// A joining channel stays joining, with its time-out still armed.
void WebSocketRealtimeChannel::socketLost()
{
    if (m_state == State::joined)
        m_state = State::joining; // rejoin when the socket is back
    if (m_state == State::leaving)
        onLeaveReply(); // nothing is left to leave
}

void WebSocketRealtimeChannel::handleMessage(const std::string &event, const Json &payload, const std::string &ref)
{
    if (event == "phx_reply") {
        std::string status;
        // A static null, so that response always points at a valid value when the payload has
        // none.
        static const Json kNull;
        const Json *response = &kNull;
        if (payload.is_object()) {
            if (const auto it = payload.find("status"); it != payload.end() && it->is_string())
                status = it->get<std::string>();
            if (const auto it = payload.find("response"); it != payload.end())
                response = &*it;
        }
        // Replies are matched by ref and state, so the reply to an earlier join, whose ref has
        // since been replaced, is ignored.
        if (!ref.empty() && ref == m_joinRef && m_state == State::joining)
            onJoinReply(status, *response);
        else if (!ref.empty() && ref == m_leaveRef && m_state == State::leaving)
            onLeaveReply();
    } else if (event == "postgres_changes") {
        // Changes are routed in any state; only bindings that hold an id receive them.
        deliverChange(payload);
    } else if (event == "phx_error") {
        // The server lost the channel's process: join again on the same socket.
        if (m_state == State::joined) {
            m_state = State::joining;
            sendJoin();
        }
    }
}

void WebSocketRealtimeChannel::close(const std::string &reason)
{
    cancelTask(m_joinTimeoutTask);
    cancelTask(m_leaveTimeoutTask);
    m_state = State::closed;
    m_joinRef.clear();
    m_leaveRef.clear();
    finishSubscribe(reason);
    finishLeave();
}

void WebSocketRealtimeChannel::detach()
{
    m_client = nullptr;
}

void WebSocketRealtimeChannel::sendJoin()
{
    if (!m_client)
        return;
    // The config as the service's own client sends it for a public channel without
    // broadcast or presence listeners.
    Json postgresChanges = Json::array();
    for (const Binding &binding : m_bindings) {
        Json filter = Json::object();
        filter["event"] = "*";
        filter["schema"] = binding.schema;
        filter["table"] = binding.table;
        postgresChanges.push_back(std::move(filter));
    }
    Json config = Json::object();
    config["broadcast"] = Json { { "ack", false }, { "self", false } };
    config["presence"] = Json { { "key", "" }, { "enabled", false } };
    config["postgres_changes"] = std::move(postgresChanges);
    config["private"] = false;
    Json payload = Json::object();
    payload["config"] = std::move(config);
    const std::string token = m_client->options().accessToken ? m_client->options().accessToken() : std::string();
    if (!token.empty())
        payload["access_token"] = token;
    // Each join gets a fresh ref, which makes replies to earlier joins stale.
    m_joinRef = m_client->makeRef();
    m_client->send(realtimeFrameJson(topic(), "phx_join", std::move(payload), m_joinRef, m_joinRef));
}

void WebSocketRealtimeChannel::onJoinReply(const std::string &status, const Json &response)
{
    if (status != "ok") {
        const std::string reason = describeRefusal(response);
        close(reason);
        // The channel closes before the client ends, so the subscribe is answered with the
        // server's own reason.
        if (refusedForToken(reason) && m_client)
            m_client->endForRefusedToken();
        return;
    }
    // The server confirms each registered subscription, in order, with the id its changes carry.
    const Json *server = nullptr;
    if (response.is_object())
        if (const auto it = response.find("postgres_changes"); it != response.end() && it->is_array())
            server = &*it;
    // With no array in the response the loop does not run: the join succeeds, the bindings keep no
    // id, and deliverChange routes nothing to them.
    for (std::size_t i = 0; i < m_bindings.size() && server; ++i) {
        Binding &binding = m_bindings[i];
        // Fewer server entries than bindings leaves confirmed null, which counts as a mismatch.
        // For example, a binding for public/card_data with the entry
        // {"id":42,"event":"*","schema":"public","table":"card_data"} gets id 42, while an entry
        // with any "filter" text is a mismatch.
        const Json *confirmed = i < server->size() ? &(*server)[i] : nullptr;
        const auto text = [&](const char *key) -> std::string {
            if (!confirmed || !confirmed->is_object())
                return {};
            const auto it = confirmed->find(key);
            return it != confirmed->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const auto id = confirmed && confirmed->is_object() && confirmed->contains("id")
            ? json::toInt64((*confirmed)["id"])
            : std::nullopt;
        const bool hasFilter = !text("filter").empty();
        if (!id || text("event") != "*" || text("schema") != binding.schema || text("table") != binding.table ||
            hasFilter) {
            // Saved because close clears m_joinRef, and the leave below still has to name the join
            // it ends.
            const std::string joinRef = m_joinRef;
            close("mismatch between server and client bindings for postgres changes");
            if (m_client)
                m_client->send(
                    realtimeFrameJson(topic(), "phx_leave", Json::object(), m_client->makeRef(), joinRef));
            return;
        }
        binding.id = id;
    }
    // The time-out is cancelled only on success; every failure path cancels it through close.
    cancelTask(m_joinTimeoutTask);
    m_state = State::joined;
    if (m_client)
        m_client->joinSucceeded();
    finishSubscribe(std::nullopt);
}

void WebSocketRealtimeChannel::onLeaveReply()
{
    close("Channel left");
}

void WebSocketRealtimeChannel::deliverChange(const Json &payload)
{
    const auto change = decodePostgresChange(payload);
    if (!change)
        return;
    for (const Binding &binding : m_bindings) {
        if (!binding.id)
            continue;
        // A change whose ids name several bindings goes to each one of them.
        if (std::find(change->ids.begin(), change->ids.end(), *binding.id) != change->ids.end())
            binding.stream->deliver(change->event);
    }
}

void WebSocketRealtimeChannel::finishSubscribe(std::optional<std::string> error)
{
    if (!m_subscribeDone)
        return;
    post([done = std::move(m_subscribeDone), error = std::move(error)] { done(error); });
    // Cleared after the move, so a second finishSubscribe is a no-op.
    m_subscribeDone = nullptr;
}

void WebSocketRealtimeChannel::finishLeave()
{
    // Ended streams ignore later deliveries, so a channel subscribed again after close needs new
    // streams from postgresChanges.
    for (Binding &binding : m_bindings)
        binding.stream->finish();
    // Cleared after the move because the moved-from vector is left in no guaranteed state.
    auto waiters = std::move(m_leaveDone);
    m_leaveDone.clear();
    for (auto &waiter : waiters)
        post(std::move(waiter));
}

void WebSocketRealtimeChannel::cancelTask(std::uint64_t &task)
{
    // Without a client the task cannot be cancelled, but the id is still zeroed.
    if (task && m_client)
        m_client->scheduler().cancel(task);
    task = 0;
}

void WebSocketRealtimeChannel::post(std::function<void()> work)
{
    // Through the application object with a guard: the callback may drop the last reference to
    // this channel.
    runLater(QCoreApplication::instance(),
             [guard = QPointer<WebSocketRealtimeChannel>(this), work = std::move(work)] {
                 if (guard)
                     work();
             });
}

} // namespace quillpane
