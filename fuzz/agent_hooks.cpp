// Agent hook bodies from arbitrary bytes, one per line, through both agents' routes with the
// live sessions kept between lines. The first byte picks each line's agent (bit k: line k goes
// to Gemini CLI), the second how far the clock moves between lines, so sessions also expire.
// Every event publishes the agent's own card, and what it publishes is a sound push.

#include "MemoryPushTarget.h"

#include "model/Clock.h"
#include "push/AgentHookRoutes.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPConnection.h"
#include "model/records/PushResponse.h"
#include "push/MCPHandler.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace quillpane;

namespace {

class SteppingClock : public Clock
{
public:
    std::chrono::system_clock::time_point now() const override { return current; }
    std::chrono::system_clock::time_point current { std::chrono::seconds(1704067200) };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned routes = data[0];
    const auto step = std::chrono::minutes(data[1] % 64);

    fuzz::MemoryPushTarget cards;
    cards.configs.push_back(MCPHandler::newPushCard("Claude Code", AgentHookRoutes::kClaudeCardIdentifier));
    cards.configs.push_back(MCPHandler::newPushCard("Gemini CLI", AgentHookRoutes::kGeminiCardIdentifier));
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    SteppingClock clock;
    AgentHookRoutes hooks({ cards, claudeSessions, geminiSessions, clock });

    std::string expectedCard;
    int published = 0;
    hooks.setOnDataReceived([&](const PushData &push) {
        if (push.card != expectedCard || !push.items)
            std::abort();
        fuzz::checkPush(push);
        ++published;
        return PushResponse::success(push.card);
    });

    std::string_view rest(reinterpret_cast<const char *>(data) + 2, size - 2);
    for (unsigned line = 0; line < 8 && !rest.empty(); ++line) {
        const std::size_t end = rest.find('\n');
        const std::string body(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        const bool gemini = (routes >> line) & 1;
        expectedCard = gemini ? AgentHookRoutes::kGeminiCardIdentifier : AgentHookRoutes::kClaudeCardIdentifier;
        const int before = published;
        if (gemini)
            hooks.handleGeminiHook(body, HTTPConnection());
        else
            hooks.handleClaudeHook(body, HTTPConnection());
        cards.runQueued();
        // A body that is a JSON object is an event, and every event republishes the card.
        const auto parsed = json::tryParse(body);
        if ((parsed && parsed->is_object()) != (published == before + 1))
            std::abort();
        clock.current += step;
    }
    return 0;
}
