#pragma once

// The hook routes of the two AI coding agents: each hook event an agent posts updates its
// live sessions, and the agent's push card ("claude-code", "gemini-cli") is republished
// whole through the server's push handler. The agent always gets 200 {"status":"ok"}.

#include "model/JsonFwd.h"
#include "push/PushListener.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillpane {

class ClaudeCodeSessionStore;
class Clock;
class GeminiSessionStore;
class HTTPConnection;
class PushTarget;

class AgentHookRoutes
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char *kClaudeCardIdentifier = "claude-code";
    static constexpr const char *kGeminiCardIdentifier = "gemini-cli";
    static constexpr const char *kOkBody = R"({"status":"ok"})";

    // Borrowed; all must outlive the routes.
    struct Services
    {
        PushTarget &cards;
        ClaudeCodeSessionStore &claudeSessions;
        GeminiSessionStore &geminiSessions;
        const Clock &clock;
    };

    explicit AgentHookRoutes(const Services &services)
        : m_services(services)
    {
    }

    // The server's push handler; without one the sessions change but nothing is published.
    void setOnDataReceived(PushListener::Handler handler) { m_onDataReceived = std::move(handler); }

    // POST /hook/claude-code and POST /hook/gemini-cli. Both answer 200 with kOkBody,
    // whatever the body holds.
    void handleClaudeHook(const std::optional<std::string> &body, const HTTPConnection &connection);
    void handleGeminiHook(const std::optional<std::string> &body, const HTTPConnection &connection);

    // Shows the first push card with this identifier in the status bar while a session
    // needs attention (clearing the user's per-item choices), hides it otherwise. Saves
    // only when that changes something. Main thread.
    static void updateMenuBarSuppression(PushTarget &cards, const std::string &identifier,
                                         bool needsAttention);

private:
    // Publishes the card and queues its status-bar update.
    void publish(const char *identifier, Json items, std::optional<Json> notification, bool needsAttention);

    Services m_services;
    PushListener::Handler m_onDataReceived;
};

} // namespace quillpane
