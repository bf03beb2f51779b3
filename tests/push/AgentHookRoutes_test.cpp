/*
 * Drives AgentHookRoutes with hook bodies from the two agents and checks the session records, the
 * published card items and the notifications. The AgentHooks fixture builds a real card manager
 * with one push card per agent. Each request goes through handleClaudeHook or handleGeminiHook,
 * which updates claudeStore or geminiStore. The route then hands a PushData to the callback set in
 * SetUp; the callback records it as JSON and passes it to LocalPushServer::handlePush, which
 * updates the card. Notification posting and status-bar changes happen on a later event-loop turn,
 * so tests call test::settle before checking them. The last test runs the same routes through
 * HTTPPushServer over a real socket.
 */
#include "engine/CardManagerFixture.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "platform/PushNotificationPoster.h"
#include "push/AgentHookRoutes.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPConnection.h"
#include "push/HTTPPushRoutes.h"
#include "push/HTTPPushServer.h"
#include "push/LocalPushServer.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

// Keeps every notification that the push server posts, so tests can count them after settling.
struct RecordingPoster : PushNotificationPoster
{
    std::vector<PushNotification> posted;
    void post(const PushNotification &n) override { posted.push_back(n); }
};

// A real card store with the two agents' push cards, fed through the local push server's
// own push handler; every published message is kept as JSON.
class AgentHooks : public CardManagerFixture
{
protected:
    // target must exist before pushServer, because the server keeps a reference to it. The data
    // callback must be set before any hook call, or nothing would be recorded or forwarded.
    void SetUp() override
    {
        manager = makeManager();
        claudeCard = makeCard("Claude Code", CardSource::push("claude-code"));
        geminiCard = makeCard("Gemini CLI", CardSource::push("gemini-cli"));
        add(*manager, claudeCard);
        add(*manager, geminiCard);
        target = std::make_unique<CardManagerPushTarget>(*manager);
        pushServer = std::make_unique<LocalPushServer>(
            LocalPushServer::Services { defaults, *target, &poster, claudeStore, geminiStore, clock });
        hooks = std::make_unique<AgentHookRoutes>(hookServices());
        // Records the data first and then forwards it, so published holds every request the route
        // published, even when the card is missing and handlePush does nothing with it.
        hooks->setOnDataReceived([this](const PushData &data) {
            published.push_back(toJson(data));
            return pushServer->handlePush(data);
        });
    }

    // The same stores and clock are shared by the direct routes here and by the HTTP routes in the
    // last test, so both views see one set of sessions.
    AgentHookRoutes::Services hookServices() { return { *target, claudeStore, geminiStore, clock }; }
    // A default-constructed HTTPConnection is enough because the handlers are checked only through
    // their side effects.
    void claude(const std::string &body) { hooks->handleClaudeHook(body, HTTPConnection()); }
    void gemini(const std::string &body) { hooks->handleGeminiHook(body, HTTPConnection()); }

    const Json &last() const { return published.back(); }
    // Item 0 of the last publication is the summary status item.
    Json summary() const { return last()["items"][0]; }
    // Item 1 carries the session list. When there are no sessions only the summary is published,
    // and this helper returns an empty array.
    Json entries() const { return last()["items"].size() > 1 ? last()["items"][1]["value"] : Json::array(); }
    const CardConfig &config(const Uuid &id) const { return *manager->config(id); }

    std::unique_ptr<CardManager> manager;
    CardConfig claudeCard;
    CardConfig geminiCard;
    std::unique_ptr<CardManagerPushTarget> target;
    RecordingPoster poster;
    std::unique_ptr<LocalPushServer> pushServer;
    ClaudeCodeSessionStore claudeStore;
    GeminiSessionStore geminiStore;
    std::unique_ptr<AgentHookRoutes> hooks;
    std::vector<Json> published;
};

// Builds a hook body with the given event name, a session id and a fixed cwd whose last path part,
// "quill", becomes the project name. extra is appended as more members of the JSON object.
std::string event(const std::string &name, const std::string &session, const std::string &extra = {})
{
    return R"({"hook_event_name":")" + name + R"(","session_id":")" + session +
        R"(","cwd":"/home/me/quill")" + (extra.empty() ? "" : "," + extra) + "}";
}

// Each body here is either invalid JSON or valid JSON that is not an object. The std::nullopt call
// stands for a request without a body.
TEST_F(AgentHooks, MalformedBodiesChangeNothing)
{
    ClaudeCodeSession old;
    old.sessionId = "old";
    old.lastUpdated = clock.now() - 2h;
    claudeStore.upsert(old);
    for (const char *body : { "", "[]", "null", "not json", "\"text\"", "{\"a\":" })
        claude(body);
    hooks->handleClaudeHook(std::nullopt, HTTPConnection());
    gemini("[]");
    EXPECT_TRUE(published.empty());
    // A session two hours old survives, which shows that a malformed body is dropped before the
    // expiry pass that a well-formed request would run.
    EXPECT_TRUE(claudeStore.session("old")); // not even expired
}

// Each step gives the body and the status text, colour, attention flag, stopped flag and message
// expected on session s1 afterwards.
TEST_F(AgentHooks, ClaudeEventsMoveTheSessionThroughItsPresentations)
{
    struct Step
    {
        std::string body;
        std::string status;
        std::string color;
        bool attention;
        bool stopped;
        std::string message;
    };
    // Once stopped, a notice leaves the session idle and a permission request sets attention
    // without clearing stopped. A non-string hook_event_name falls back to hook_type, so that step
    // acts as Stop. An unknown event changes nothing but is still republished.
    const std::vector<Step> steps {
        { event("SessionStart", "s1", R"("model":"opus","permission_mode":"default")"), "Running", "green",
          false, false, "" },
        { event("PostToolUse", "s1", R"("tool_name":"Read","tool_input":{"file_path":"/x/a.cpp"})"),
          "Running", "green", false, false, "" },
        { event("PermissionRequest", "s1", R"("tool_name":"Bash")"), "Permission needed", "orange", true,
          false, "Permission needed for Bash" },
        { event("PostToolUse", "s1", R"("tool_name":"Bash","tool_input":{"command":"ls"})"), "Running",
          "green", false, false, "" },
        { event("Notification", "s1", R"("notification_type":"question","message":"Which one?")"),
          "Needs input", "blue", true, false, "Which one?" },
        { event("Notification", "s1", R"("notification_type":"tool_use_permission","message":"May I?")"),
          "Permission needed", "orange", true, false, "May I?" },
        { event("Notification", "s1", R"("notification_type":"idle_prompt")"), "Attention needed", "purple",
          true, false, "" },
        { event("Stop", "s1"), "Idle", "secondary", false, true, "" },
        // An idle session stays idle on a notice.
        { event("Notification", "s1", R"("message":"Still there?")"), "Idle", "secondary", false, true, "" },
        // A permission request does not wake it: it needs attention but stays stopped.
        { event("PermissionRequest", "s1"), "Permission needed", "orange", true, true,
          "Permission needed for unknown" },
        { R"({"hook_event_name":7,"hook_type":"Stop","session_id":"s1"})", "Idle", "secondary", false, true,
          "" },
        { event("Unknown", "s1"), "Idle", "secondary", false, true, "" },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        // Moving the clock 10 s before each request gives every step its own timestamp, which the
        // timing checks after the loop rely on.
        clock.advance(10s);
        claude(step.body);
        const auto s = claudeStore.session("s1");
        ASSERT_TRUE(s) << i;
        EXPECT_EQ(s->statusText, step.status) << i;
        EXPECT_EQ(s->color, step.color) << i;
        EXPECT_EQ(s->needsAttention, step.attention) << i;
        EXPECT_EQ(s->stopped, step.stopped) << i;
        EXPECT_EQ(s->message, step.message) << i;
        EXPECT_EQ(s->projectName, "quill") << i;
        EXPECT_EQ(published.size(), i + 1) << "every well-formed request republishes";
    }
    const auto s = claudeStore.session("s1");
    EXPECT_EQ(s->model, "opus");
    EXPECT_EQ(s->permissionMode, "default");
    EXPECT_EQ(s->lastActivity, "Ran ls"); // kept through stop and permission
    // 12 steps at 10 s each: the session started at step 0, and 11 more advances follow, so
    // startedAt is now minus 110 s.
    EXPECT_EQ(s->startedAt, clock.now() - 110s);
    // The idle notice renewed lastUpdated; the unknown event did not.
    EXPECT_EQ(s->lastUpdated, clock.now() - 10s);

    // Ending the only session empties the store. The summary says so, and the publication has no
    // list item.
    claude(event("SessionEnd", "s1"));
    EXPECT_FALSE(claudeStore.session("s1"));
    EXPECT_EQ(summary()["value"], "No active sessions");
    EXPECT_EQ(last()["items"].size(), 1u);
}

// A session first seen in the middle of its life is created with that event's presentation, not as
// a plain running session.
TEST_F(AgentHooks, NewSessionsTakeTheEventsPresentation)
{
    claude(event("PostToolUse", "a", R"("tool_name":"Glob","tool_input":{"pattern":"*.h"})"));
    claude(event("PermissionRequest", "b", R"("tool_name":"Edit")"));
    claude(event("Notification", "c", R"("notification_type":"question")"));
    claude(event("Stop", "d"));
    EXPECT_EQ(claudeStore.session("a")->lastActivity, "Found files matching *.h");
    EXPECT_EQ(claudeStore.session("b")->statusText, "Permission needed");
    EXPECT_FALSE(claudeStore.session("b")->stopped);
    EXPECT_EQ(claudeStore.session("c")->statusText, "Needs input");
    EXPECT_TRUE(claudeStore.session("d")->stopped);
    // A session first seen at Stop still gets startedAt set to that request's time.
    EXPECT_EQ(claudeStore.session("d")->startedAt, clock.now());
}

TEST_F(AgentHooks, SessionStartResetsAKnownSession)
{
    claude(event("PostToolUse", "s", R"("tool_name":"Agent")"));
    clock.advance(60s);
    claude(event("SessionStart", "s"));
    const auto s = claudeStore.session("s");
    // SessionStart on a known id clears lastActivity and model and restarts startedAt at now.
    EXPECT_FALSE(s->lastActivity);
    EXPECT_EQ(s->startedAt, clock.now());
    EXPECT_FALSE(s->model);
}

// Without a session_id each request gets a new UUID, so the SessionEnd here ends neither of the
// two sessions. Without a cwd the project name is "Unknown".
TEST_F(AgentHooks, RequestsWithoutSessionIdGetFreshIdentifiers)
{
    claude(R"({"hook_event_name":"SessionStart"})");
    claude(R"({"hook_event_name":"SessionStart"})");
    claude(R"({"hook_event_name":"SessionEnd"})");
    const auto sessions = claudeStore.allSessions();
    ASSERT_EQ(sessions.size(), 2u);
    for (const auto &s : sessions) {
        EXPECT_TRUE(Uuid::parse(s.sessionId)) << s.sessionId;
        EXPECT_EQ(s.sessionId.size(), 36u);
        EXPECT_EQ(s.projectName, "Unknown");
    }
    EXPECT_NE(sessions[0].sessionId, sessions[1].sessionId);
}

TEST_F(AgentHooks, SummaryCountsAndSessionOrder)
{
    claude(event("SessionStart", "r1"));
    claude(event("SessionStart", "r2"));
    claude(event("Stop", "i1"));
    EXPECT_EQ(summary()["value"], "2 sessions running");
    // With no session needing attention, the summary does not ask for the status bar.
    EXPECT_EQ(summary()["menuBar"], false);
    EXPECT_EQ(summary()["icon"], "checkmark.circle.fill");

    // Once both running sessions have ended, only the stopped session i1 is left, and the summary
    // reports it as idle.
    claude(event("SessionEnd", "r1"));
    claude(event("SessionEnd", "r2"));
    EXPECT_EQ(summary()["value"], "1 session idle");

    clock.advance(5s);
    claude(event("PermissionRequest", "p1", R"("cwd":"/w/first")"));
    // Attention takes priority in the summary over running and idle counts.
    EXPECT_EQ(summary()["value"], "1 session needs attention");
    clock.advance(5s);
    claude(event("Notification", "p2", R"("cwd":"/w/second")"));
    const Json expected =
        Json::parse(R"({"title":"Claude Code","type":"status","value":"2 sessions need attention",
        "icon":"exclamationmark.triangle.fill","color":"orange","menuBar":true,"menuBarBackground":"orange",
        "menuBarText":"2","menuBarIcon":"exclamationmark.triangle.fill"})");
    // With attention needed, the summary uses the orange warning styling and puts the attention
    // count in the status bar.
    for (const auto &[key, value] : expected.items())
        EXPECT_EQ(summary()[key], value) << key;
    // Attention first, the more recently updated first; the idle session last.
    const Json list = entries();
    // p2 was updated 5 s after p1, so it comes first. The idle session i1 comes last.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["subtitle"], "Attention needed");
    EXPECT_EQ(list[1]["subtitle"], "Permission needed for unknown");
    EXPECT_EQ(list[2]["subtitle"], "Idle");
    EXPECT_EQ(last()["items"][1]["title"], "Sessions");
    EXPECT_EQ(last()["items"][1]["icon"], "terminal");
    EXPECT_EQ(last()["columns"], 1);
}

// A 300-character message is stored and used as the notification body at 200 characters, and shown
// in the list subtitle at 80.
TEST_F(AgentHooks, LongMessagesAreCutForRecordNotificationAndList)
{
    const std::string message(300, 'm');
    claude(event("Notification", "s", R"("message":")" + message + "\""));
    EXPECT_EQ(claudeStore.session("s")->message, std::string(200, 'm'));
    ASSERT_TRUE(last().contains("notification"));
    EXPECT_EQ(last()["notification"]["body"], std::string(200, 'm'));
    EXPECT_EQ(entries()[0]["subtitle"], std::string(80, 'm'));
}

TEST_F(AgentHooks, NotificationsGoOnlyWhereTheEventCallsForThem)
{
    claude(event("SessionStart", "s"));
    EXPECT_FALSE(last().contains("notification"));
    // Only events that call for attention attach a notification. Its title joins the card title
    // and the project name.
    claude(event("PermissionRequest", "s", R"("tool_name":"Write")"));
    EXPECT_EQ(last()["notification"],
              Json::parse(R"({"title":"Claude Code — quill","body":"Permission needed for Write",
                  "icon":"exclamationmark.triangle.fill","sound":"default","openCard":"claude-code"})"));
    claude(event("Notification", "s", R"("notification_type":"question")"));
    EXPECT_EQ(last()["notification"]["body"], "Needs input");
    EXPECT_EQ(last()["notification"]["icon"], "questionmark.circle.fill");
    // Stop attaches no notification, and neither does a notice on a stopped session.
    claude(event("Stop", "s"));
    EXPECT_FALSE(last().contains("notification"));
    claude(event("Notification", "s", R"("message":"hello")"));
    EXPECT_FALSE(last().contains("notification"));

    // The push server posts what was attached, on a later turn.
    test::settle();
    // After settling, the two attached notifications, from the permission request and the
    // question, have been posted in order.
    ASSERT_EQ(poster.posted.size(), 2u);
    EXPECT_EQ(poster.posted[0].title, "Claude Code \u2014 quill");
}

// The list entry shows its age at the time of publication, so publishing needs a second request,
// here an unknown event for another session.
TEST_F(AgentHooks, ListEntryShowsLastActivityWithItsAgeAtPublication)
{
    claude(event("PostToolUse", "s", R"("tool_name":"Bash","tool_input":{"command":"make"})"));
    clock.advance(125s);
    claude(event("Unknown", "other-route-event"));
    // 125 s after the Bash command, the age reads as "2m".
    EXPECT_EQ(entries()[0]["subtitle"], "Running\nLast: Ran make (2m ago)");
    EXPECT_EQ(entries()[0]["text"], "quill");
    EXPECT_EQ(entries()[0]["icon"], "play.circle.fill");
    EXPECT_EQ(entries()[0]["color"], "green");
}

// Expiry happens when a request reaches a route, and only for that route's store. An empty JSON
// object is enough to trigger it.
TEST_F(AgentHooks, ExpiredSessionsAreDroppedByTheNextRequestToTheirRouteOnly)
{
    claude(event("SessionStart", "c"));
    gemini(event("SessionStart", "g"));
    // 1800 s without an update is old enough for both sessions to expire.
    clock.advance(1800s);
    claude("{}");
    EXPECT_FALSE(claudeStore.session("c"));
    EXPECT_EQ(summary()["value"], "No active sessions");
    // geminiStore still has its expired session, because no request has reached its route yet.
    EXPECT_TRUE(geminiStore.session("g")); // the other agent's store is untouched
    // The first request to the gemini route drops g and then publishes its own card with only g2.
    gemini(event("SessionStart", "g2"));
    EXPECT_FALSE(geminiStore.session("g"));
    EXPECT_EQ(summary()["title"], "Gemini CLI");
    EXPECT_EQ(summary()["value"], "1 session running");
}

TEST_F(AgentHooks, PublishedItemsReachTheCard)
{
    claude(event("SessionStart", "s"));
    const CardState *state = manager->state(claudeCard.id);
    ASSERT_TRUE(state);
    const auto *structured = state->result.asStructured();
    ASSERT_TRUE(structured);
    // The published summary and list reach the card as its two structured items.
    ASSERT_EQ(structured->items.size(), 2u);
    EXPECT_EQ(structured->items[0].title, "Claude Code");
    EXPECT_EQ(structured->items[1].title, "Sessions");
    // Gemini's card is not touched by Claude's events.
    EXPECT_FALSE(manager->state(geminiCard.id)->result.asStructured());
}

TEST_F(AgentHooks, StatusBarVisibilityFollowsAttention)
{
    // The card starts with an override turned on, so the test can see it cleared when the card is
    // shown for attention.
    CardConfig shown = config(claudeCard.id);
    shown.menuBarItemOverrides = { { "Sessions", true } };
    manager->updateCard(shown);

    // A running session without attention leaves the card hidden from the status bar once the
    // queued change has run.
    claude(event("SessionStart", "s"));
    test::settle();
    EXPECT_TRUE(config(claudeCard.id).menuBarSuppressed);

    // The change in status-bar visibility is queued, so it is applied only after settle.
    claude(event("PermissionRequest", "s"));
    EXPECT_TRUE(config(claudeCard.id).menuBarSuppressed) << "the change waits for its own turn";
    test::settle();
    EXPECT_FALSE(config(claudeCard.id).menuBarSuppressed);
    // Showing a hidden card clears the stored item overrides.
    EXPECT_TRUE(config(claudeCard.id).menuBarItemOverrides.empty());

    // A card already shown keeps the user's choices.
    shown = config(claudeCard.id);
    // If the card is already shown when attention comes back, the user's overrides are kept.
    shown.menuBarItemOverrides = { { "Claude Code", false } };
    manager->updateCard(shown);
    claude(event("Notification", "s"));
    test::settle();
    EXPECT_EQ(config(claudeCard.id).menuBarItemOverrides.size(), 1u);

    // Once the session stops, the card is hidden again. The gemini card, which got no requests,
    // keeps its own setting.
    claude(event("Stop", "s"));
    test::settle();
    EXPECT_TRUE(config(claudeCard.id).menuBarSuppressed);
    EXPECT_EQ(summary()["menuBar"], false);
    EXPECT_FALSE(config(geminiCard.id).menuBarSuppressed);
}

TEST_F(AgentHooks, MissingCardIsNotRecreated)
{
    // After the delete, manager has only the gemini card left.
    manager->deleteCard(config(claudeCard.id));
    claude(event("Notification", "s"));
    test::settle();
    // The route still publishes, but the push server neither recreates the card nor posts the
    // notification.
    EXPECT_EQ(published.size(), 1u);
    EXPECT_TRUE(poster.posted.empty());
    EXPECT_EQ(manager->cardConfigs().size(), 1u);
    EXPECT_TRUE(claudeStore.session("s")); // the session is still tracked
}

TEST_F(AgentHooks, GeminiEventsMoveTheSessionThroughItsPresentations)
{
    struct Step
    {
        std::string body;
        std::string status;
        bool stopped;
        std::optional<std::string> activity;
    };
    // The gemini route uses only hook_event_name and its own event names. Stop, PermissionRequest
    // and a body with only hook_type change nothing, though each request is still published.
    const std::vector<Step> steps {
        { event("SessionStart", "g"), "Running", false, std::nullopt },
        { event("AfterTool", "g", R"("tool_name":"read_file","tool_input":{"path":"/p/spec.md"})"), "Running",
          false, "Read spec.md" },
        { event("Notification", "g", R"("message":"Approve?")"), "Attention needed", false, "Read spec.md" },
        { event("AfterTool", "g", R"("tool_name":"Bash")"), "Running", false, "Used Bash" },
        { event("AfterAgent", "g"), "Idle", true, "Used Bash" },
        { event("Notification", "g"), "Idle", true, "Used Bash" },
        // Claude Code's names and key are not this route's.
        { event("Stop", "g"), "Idle", true, "Used Bash" },
        { event("PermissionRequest", "g"), "Idle", true, "Used Bash" },
        { R"({"hook_type":"SessionEnd","session_id":"g"})", "Idle", true, "Used Bash" },
    };
    // No clock advance is needed here, because these steps check only presentation and not timing.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        gemini(steps[i].body);
        const auto s = geminiStore.session("g");
        ASSERT_TRUE(s) << i;
        EXPECT_EQ(s->statusText, steps[i].status) << i;
        EXPECT_EQ(s->stopped, steps[i].stopped) << i;
        EXPECT_EQ(s->lastActivity, steps[i].activity) << i;
    }
    // Every request republished, and the claude route's store stayed empty throughout.
    EXPECT_EQ(published.size(), steps.size());
    EXPECT_TRUE(claudeStore.allSessions().empty());
    gemini(event("SessionEnd", "g"));
    EXPECT_FALSE(geminiStore.session("g"));
}

TEST_F(AgentHooks, GeminiNotification)
{
    // The card starts hidden with an override, so the test can check that attention clears both.
    CardConfig hidden = config(geminiCard.id);
    hidden.menuBarSuppressed = true;
    hidden.menuBarItemOverrides = { { "Sessions", false } };
    manager->updateCard(hidden);

    // A notice without a message stores an empty message, while the notification body and the list
    // subtitle fall back to "Attention needed".
    gemini(event("Notification", "g"));
    EXPECT_EQ(geminiStore.session("g")->message, "");
    EXPECT_EQ(last()["card"], "gemini-cli");
    EXPECT_EQ(last()["notification"],
              Json::parse(R"({"title":"Gemini CLI — quill","body":"Attention needed","icon":"bell.badge.fill",
                  "sound":"default","openCard":"gemini-cli"})"));
    EXPECT_EQ(entries()[0]["subtitle"], "Attention needed");
    EXPECT_EQ(entries()[0]["color"], "purple");
    EXPECT_EQ(summary()["value"], "1 session needs attention");
    EXPECT_EQ(summary()["menuBarText"], "1");
    test::settle();
    EXPECT_FALSE(config(geminiCard.id).menuBarSuppressed);
    EXPECT_TRUE(config(geminiCard.id).menuBarItemOverrides.empty());

    // A message, when present, becomes the notification body.
    gemini(event("Notification", "g", R"("message":"Pick a file")"));
    EXPECT_EQ(last()["notification"]["body"], "Pick a file");
}

// Through a real socket: the routes answer 200 {"status":"ok"} whatever the agent sends.
TEST_F(AgentHooks, HookRoutesOverHTTP)
{
    // Port 0 lets the system choose a free port. server.port() reports the port actually bound.
    HTTPPushServer server(0);
    // The HTTP routes get the same hook services as the fixture's direct routes, plus a callback
    // listing the local push card identifiers.
    HTTPPushRoutes routes(
        server, [this] { return pushServer->localPushCardIdentifiers(); }, hookServices());
    routes.setOnDataReceived([this](const PushData &data) { return pushServer->handlePush(data); });
    // The callback forwards straight to the push server without recording, so published stays
    // unchanged by this test.
    ASSERT_TRUE(server.start(nullptr));

    // Opens a fresh connection per request and waits for the server to close it, so the whole
    // response is read before it is checked.
    auto post = [&server](const std::string &path, const std::string &body) {
        test::LoopbackClient client(server.port());
        client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body);
        EXPECT_TRUE(client.waitClosed());
        return client.text();
    };
    // Valid, non-object and empty bodies go to both routes. Each one must get the same answer.
    for (const auto &[path, body] : std::vector<std::pair<std::string, std::string>> {
             { "/hook/claude-code", event("SessionStart", "s") },
             { "/hook/claude-code", "[]" },
             { "/hook/claude-code", "" },
             { "/hook/gemini-cli", event("AfterAgent", "g") },
             { "/hook/gemini-cli", "garbage" },
         }) {
        const std::string answer = post(path, body);
        EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << path << " " << body;
        EXPECT_NE(answer.find("application/json"), std::string::npos);
        // The response ends with the 15-character JSON body {"status":"ok"}.
        EXPECT_EQ(answer.substr(answer.size() - 15), R"({"status":"ok"})") << path << " " << body;
    }
    EXPECT_TRUE(claudeStore.session("s"));
    EXPECT_TRUE(geminiStore.session("g"));
    ASSERT_TRUE(manager->state(geminiCard.id)->result.asStructured());
    EXPECT_EQ(manager->state(geminiCard.id)->result.asStructured()->items[0].title, "Gemini CLI");

    // Other methods and paths stay unrouted.
    test::LoopbackClient client(server.port());
    // A GET to a hook path has no route, so the server answers 404.
    client.send("GET /hook/claude-code HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                "\r\n\r\n");
    EXPECT_TRUE(client.waitClosed());
    EXPECT_NE(client.text().find("404"), std::string::npos);
    server.stop();
}

} // namespace
