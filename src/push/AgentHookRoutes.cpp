/*
 * Turns Claude Code and Gemini CLI hook posts into changes to that agent's session store and a
 * freshly published push card. Each handler parses the body, prunes expired sessions and applies
 * the event through SessionEvent, which wraps the store's locked read-change-write. It then builds
 * the card from a snapshot of all sessions. publish hands the card, with at most one notification,
 * to the push handler and queues a status-bar update for the matching card configuration. An
 * unrecognised or missing event name changes nothing, but the card is still republished and the
 * agent still gets 200.
 */
#include "push/AgentHookRoutes.h"

#include "model/Clock.h"
#include "model/Json.h"
#include "model/Text.h"
#include "model/Uuid.h"
#include "model/records/CardConfig.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/AgentSessionText.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPConnection.h"
#include "push/PushTarget.h"
#include "push/SessionPresentation.h"

#include <algorithm>

namespace quillpane {

namespace {

// Cap, in graphemes, on notification text and on the message stored with a session.
constexpr std::size_t kMessageLength = 200;
// Shorter cap, in graphemes, for a message shown as a list subtitle.
constexpr std::size_t kListMessageLength = 80;

// The hook body's top-level object; nullopt for anything an agent would not send.
std::optional<Json> readBody(const std::optional<std::string> &body)
{
    // For a missing, empty, unparsable or non-object body, the handler answers OK without touching
    // any store.
    if (!body || body->empty())
        return std::nullopt;
    auto parsed = json::tryParse(*body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

// A key counts only when its value has the expected JSON kind.
std::optional<std::string> textField(const Json &body, const char *key)
{
    // A value of the wrong kind counts as absent. For example, "session_id": 5 falls back to a
    // random identifier.
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

Json objectField(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_object())
        return Json::object();
    return *it;
}

std::string sessionIdOf(const Json &body)
{
    if (auto id = textField(body, "session_id"))
        return *id;
    // Without a usable session_id, the event gets a new identifier, so it does not update an
    // existing session.
    return Uuid::random().toString();
}

std::string projectNameOf(const Json &body)
{
    if (auto cwd = textField(body, "cwd"))
        return lastPathComponent(*cwd);
    // Used when "cwd" is missing or not a string.
    return "Unknown";
}

// One hook event's changes to one session of a store. A session the event names but the
// store lacks is created with the look the event gives it.
template<typename Session> class SessionEvent
{
public:
    // Holds a reference to the store, so it lives only for one handler call.
    SessionEvent(AgentSessionStore<Session> &store, std::string sessionId, std::string projectName,
                 AgentHookRoutes::TimePoint time)
        : m_store(store)
        , m_sessionId(std::move(sessionId))
        , m_projectName(std::move(projectName))
        , m_time(time)
    {
    }

    // Builds a session without storing it. The caller either upserts it (SessionStart) or update
    // installs it inside the store's change. Both startedAt and lastUpdated get the event time.
    Session fresh(const SessionPresentation &presentation) const
    {
        Session session;
        session.sessionId = m_sessionId;
        session.projectName = m_projectName;
        session.stopped = false;
        presentation.applyTo(session);
        session.lastUpdated = m_time;
        session.startedAt = m_time;
        return session;
    }

    // Gives the session this look and message; `activity`, when given, becomes its last one.
    void show(const SessionPresentation &presentation, const std::string &message,
              const std::optional<std::string> &activity = std::nullopt)
    {
        update(presentation, message, activity, false);
    }

    // As show, except that an idle session's notices are noise: it stays idle and is only
    // marked seen. False then, as nobody is to be notified.
    bool notice(const SessionPresentation &presentation, const std::string &message)
    {
        return update(presentation, message, std::nullopt, true);
    }

private:
    AgentSessionStore<Session> &m_store;
    const std::string m_sessionId;
    const std::string m_projectName;
    const AgentHookRoutes::TimePoint m_time;

    // The callback runs under the store's lock and touches only the record it is given, as the
    // store requires. `shown` is captured by reference to carry the idle verdict out.
    bool update(const SessionPresentation &presentation, const std::string &message,
                const std::optional<std::string> &activity, bool idleStaysIdle)
    {
        bool shown = true;
        m_store.change(m_sessionId, [&](std::optional<Session> &session) {
            // For a stopped session, a notice only refreshes lastUpdated. This keeps the session
            // from expiring but leaves its idle look and message unchanged.
            if (idleStaysIdle && session && session->stopped) {
                shown = false;
                session->lastUpdated = m_time;
                return;
            }
            // An event for an unknown or already pruned session recreates it, with startedAt set
            // to this event's time.
            if (!session)
                session = fresh(presentation);
            presentation.applyTo(*session);
            session->message = message;
            // Without an activity, the previous lastActivity is kept, so permission, stop and
            // notification events still show the last tool call.
            if (activity)
                session->lastActivity = activity;
            session->lastUpdated = m_time;
        });
        return shown;
    }
};

Json notificationObject(const std::string &agentTitle, const std::string &projectName,
                        const std::string &body, std::string_view icon, const char *identifier)
{
    Json n = Json::object();
    // The title reads, for example, "Claude Code — myproj". "openCard" names the card the
    // notification leads to.
    n["title"] = agentTitle + " \u2014 " + projectName;
    n["body"] = body;
    n["icon"] = std::string(icon);
    n["sound"] = "default";
    n["openCard"] = identifier;
    return n;
}

std::string sessionCount(std::size_t count, const char *state)
{
    // `state` must start with a space. For example, (1, " running") gives "1 session running" and
    // (3, " idle") gives "3 sessions idle".
    return std::to_string(count) + " session" + (count == 1 ? "" : "s") + state;
}

template<typename Session> std::size_t attentionCount(const std::vector<Session> &sessions)
{
    return static_cast<std::size_t>(
        std::count_if(sessions.begin(), sessions.end(), [](const Session &s) { return s.needsAttention; }));
}

Json listEntry(const AgentSession &session, AgentHookRoutes::TimePoint now)
{
    // An empty message falls back to the status text. The appended age comes from lastUpdated, not
    // from when the activity happened. For example, a session last updated 90 s before `now` gets
    // "\nLast: Ran make (1m ago)".
    std::string subtitle = session.message.empty()
        ? session.statusText
        : text::graphemePrefix(session.message, kListMessageLength);
    if (session.lastActivity)
        subtitle +=
            "\nLast: " + *session.lastActivity + " (" + relativeTimeText(session.lastUpdated, now) + ")";
    Json entry = Json::object();
    entry["text"] = session.projectName;
    entry["subtitle"] = subtitle;
    entry["icon"] = session.icon;
    entry["color"] = session.color;
    return entry;
}

// The card's items: the summary, then (with any session) the session list, attention first,
// most recently updated first. Relative times are fixed at `now`.
template<typename Session>
Json sessionItems(const std::string &title, std::vector<Session> sessions, AgentHookRoutes::TimePoint now)
{
    // The sessions are taken by value because they are sorted below.
    const std::size_t attention = attentionCount(sessions);
    const auto running = static_cast<std::size_t>(
        std::count_if(sessions.begin(), sessions.end(), [](const Session &s) { return !s.stopped; }));

    Json summary = Json::object();
    summary["title"] = title;
    summary["type"] = "status";
    // The summary follows a fixed priority: none, then attention, then running, then idle. For
    // example, with 3 sessions, one needing attention, it reads "1 session needs attention". With
    // none needing attention and 2 not stopped, it reads "2 sessions running". With all 3 stopped,
    // it reads "3 sessions idle".
    if (sessions.empty()) {
        summary["value"] = "No active sessions";
    } else if (attention > 0) {
        summary["value"] = attention == 1 ? std::string("1 session needs attention")
                                          : std::to_string(attention) + " sessions need attention";
    } else if (running > 0) {
        summary["value"] = sessionCount(running, " running");
    } else {
        summary["value"] = sessionCount(sessions.size(), " idle");
    }
    const bool alert = attention > 0;
    summary["icon"] = alert ? "exclamationmark.triangle.fill" : "checkmark.circle.fill";
    summary["color"] = alert ? "orange" : "green";
    summary["menuBar"] = alert;
    // The status-bar fields are set only while alerting, with the attention count as the badge
    // text.
    if (alert) {
        summary["menuBarBackground"] = "orange";
        summary["menuBarText"] = std::to_string(attention);
        summary["menuBarIcon"] = "exclamationmark.triangle.fill";
    }

    Json items = Json::array();
    items.push_back(std::move(summary));
    if (sessions.empty())
        return items;

    // The comparator returns true only for (attention, no attention) and otherwise orders by newer
    // lastUpdated. stable_sort keeps equal timestamps in the snapshot's order, which the store
    // leaves undefined.
    std::stable_sort(sessions.begin(), sessions.end(), [](const Session &a, const Session &b) {
        if (a.needsAttention != b.needsAttention)
            return a.needsAttention;
        return a.lastUpdated > b.lastUpdated;
    });
    Json entries = Json::array();
    for (const Session &session : sessions)
        entries.push_back(listEntry(session, now));
    Json list = Json::object();
    list["title"] = "Sessions";
    list["type"] = "list";
    list["icon"] = "terminal";
    list["value"] = std::move(entries);
    items.push_back(std::move(list));
    return items;
}

} // namespace

void AgentHookRoutes::handleClaudeHook(const std::optional<std::string> &body,
                                       const HTTPConnection &connection)
{
    const std::optional<Json> request = readBody(body);
    // A body that cannot be read is still acknowledged, and no card is republished.
    if (!request)
        return connection.sendResponse(200, kOkBody, "application/json");

    // Without "hook_event_name" the event name may stand under "hook_type".
    std::optional<std::string> eventName = textField(*request, "hook_event_name");
    if (!eventName)
        eventName = textField(*request, "hook_type");
    // When both names are missing, the event is empty and matches no branch below.
    const std::string event = eventName.value_or(std::string());
    const std::string sessionId = sessionIdOf(*request);
    const std::string projectName = projectNameOf(*request);

    ClaudeCodeSessionStore &store = m_services.claudeSessions;
    const TimePoint time = m_services.clock.now();
    // Pruning runs before the event is applied, so an event for an expired session starts it
    // afresh.
    store.pruneStaleSessions(time);

    SessionEvent<ClaudeCodeSession> change(store, sessionId, projectName, time);
    std::optional<Json> notification;
    // This only records the notification; the last call wins, and each branch makes at most one.
    auto notify = [&](const std::string &text, std::string_view icon) {
        notification = notificationObject("Claude Code", projectName, text, icon, kClaudeCardIdentifier);
    };

    if (event == "SessionStart") {
        // SessionStart replaces any stored record with this id wholesale, dropping its message and
        // lastActivity.
        ClaudeCodeSession session = change.fresh(SessionPresentation::running);
        session.model = textField(*request, "model");
        session.permissionMode = textField(*request, "permission_mode");
        store.upsert(session);
    } else if (event == "SessionEnd") {
        // Ending an unknown session is a no-op.
        store.remove(sessionId);
    } else if (event == "PostToolUse") {
        // A tool call clears any pending message and sets the running look. A missing tool_name is
        // described as "Used ".
        change.show(SessionPresentation::running, std::string(),
                    describeToolActivity(textField(*request, "tool_name").value_or(std::string()),
                                         objectField(*request, "tool_input")));
    } else if (event == "PermissionRequest") {
        const std::string message =
            "Permission needed for " + textField(*request, "tool_name").value_or(std::string("unknown"));
        change.show(SessionPresentation::permissionNeeded, message);
        notify(message, SessionPresentation::permissionNeeded.icon);
    } else if (event == "Notification") {
        const auto type = textField(*request, "notification_type");
        // A missing notification_type compares unequal to both strings and gets attentionNeeded.
        const SessionPresentation &presentation = type == "tool_use_permission"
            ? SessionPresentation::permissionNeeded
            : type == "question" ? SessionPresentation::needsInput
                                 : SessionPresentation::attentionNeeded;
        const std::string message =
            text::graphemePrefix(textField(*request, "message").value_or(std::string()), kMessageLength);
        // There is no notification for an idle session. An empty message falls back to the look's
        // status text.
        if (change.notice(presentation, message))
            notify(message.empty() ? std::string(presentation.statusText) : message, presentation.icon);
    } else if (event == "Stop") {
        change.show(SessionPresentation::idle, std::string());
    }

    // The attention flag comes from the same snapshot as the card, so the status bar agrees with
    // the published items.
    const std::vector<ClaudeCodeSession> sessions = store.allSessions();
    publish(kClaudeCardIdentifier, sessionItems("Claude Code", sessions, time), std::move(notification),
            attentionCount(sessions) > 0);
    connection.sendResponse(200, kOkBody, "application/json");
}

void AgentHookRoutes::handleGeminiHook(const std::optional<std::string> &body,
                                       const HTTPConnection &connection)
{
    const std::optional<Json> request = readBody(body);
    if (!request)
        return connection.sendResponse(200, kOkBody, "application/json");

    // Gemini has no fallback to "hook_type".
    const std::string event = textField(*request, "hook_event_name").value_or(std::string());
    const std::string sessionId = sessionIdOf(*request);
    const std::string projectName = projectNameOf(*request);

    GeminiSessionStore &store = m_services.geminiSessions;
    const TimePoint time = m_services.clock.now();
    store.pruneStaleSessions(time);

    SessionEvent<GeminiSession> change(store, sessionId, projectName, time);
    std::optional<Json> notification;

    if (event == "SessionStart") {
        // Unlike Claude, no model or permission mode is recorded.
        store.upsert(change.fresh(SessionPresentation::running));
    } else if (event == "SessionEnd") {
        store.remove(sessionId);
    } else if (event == "AfterTool") {
        change.show(SessionPresentation::running, std::string(),
                    describeGeminiToolActivity(textField(*request, "tool_name").value_or(std::string()),
                                               objectField(*request, "tool_input")));
    } else if (event == "AfterAgent") {
        change.show(SessionPresentation::idle, std::string());
    } else if (event == "Notification") {
        const std::string message =
            text::graphemePrefix(textField(*request, "message").value_or(std::string()), kMessageLength);
        // Every Gemini notice uses the attentionNeeded look, with its own fixed icon and fallback
        // text.
        if (change.notice(SessionPresentation::attentionNeeded, message)) {
            notification = notificationObject("Gemini CLI", projectName,
                                              message.empty() ? std::string("Attention needed") : message,
                                              "bell.badge.fill", kGeminiCardIdentifier);
        }
    }

    const std::vector<GeminiSession> sessions = store.allSessions();
    publish(kGeminiCardIdentifier, sessionItems("Gemini CLI", sessions, time), std::move(notification),
            attentionCount(sessions) > 0);
    connection.sendResponse(200, kOkBody, "application/json");
}

void AgentHookRoutes::publish(const char *identifier, Json items, std::optional<Json> notification,
                              bool needsAttention)
{
    // Without a handler, nothing is published, but the status-bar update below is still queued.
    if (m_onDataReceived) {
        Json message = Json::object();
        message["card"] = identifier;
        message["items"] = std::move(items);
        message["columns"] = 1;
        if (notification)
            message["notification"] = std::move(*notification);
        std::optional<PushData> data;
        // A parse failure is swallowed so that the hook still answers 200.
        try {
            data = PushData::fromJson(message);
        } catch (const std::exception &) {
            // Nothing to publish; the session change shows with the next event.
        }
        if (data) {
            // The identifier is set again after parsing, so the card key is always the route's
            // own.
            data->card = identifier;
            // A missing card answers with an error; the agent is not told.
            (void)m_onDataReceived(*data);
        }
    }

    // The task runs later through the card target's queue. It therefore captures a pointer to
    // `cards` and a std::string copy of the identifier rather than this call's locals.
    PushTarget *cards = &m_services.cards;
    const std::string id = identifier;
    cards->queue([cards, id, needsAttention] { updateMenuBarSuppression(*cards, id, needsAttention); });
}

void AgentHookRoutes::updateMenuBarSuppression(PushTarget &cards, const std::string &identifier,
                                               bool needsAttention)
{
    const auto &configs = cards.cardConfigs();
    // Only the first configuration whose push source has this identifier is considered; cards
    // without a push source never match.
    const auto it = std::find_if(configs.begin(), configs.end(), [&](const CardConfig &config) {
        const std::string *id = config.source.pushIdentifier();
        return id && *id == identifier;
    });
    if (it == configs.end())
        return;
    // The copy is changed and passed to updateCard only in the two cases below. The other two
    // combinations leave the configuration untouched.
    CardConfig config = *it;
    if (!needsAttention && !config.menuBarSuppressed) {
        config.menuBarSuppressed = true;
        cards.updateCard(config);
    } else if (needsAttention && config.menuBarSuppressed) {
        config.menuBarSuppressed = false;
        // Overrides are cleared only when the card comes back, so they persist while its
        // suppression state is unchanged.
        config.menuBarItemOverrides.clear();
        cards.updateCard(config);
    }
}

} // namespace quillpane
