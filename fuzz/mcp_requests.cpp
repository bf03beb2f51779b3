// MCP request bodies from arbitrary bytes, one per line, against one card store so that a card
// a request creates can be updated by the next. Every request is answered exactly once by the
// time the store's queued work has run, with an empty body or one JSON-RPC 2.0 response; every
// push the tools make is checked as a push from the wire is.

#include "MemoryPushTarget.h"

#include "model/Json.h"
#include "platform/NotificationService.h"
#include "push/MCPHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace quillpane;

namespace {

class ImmediateNotifications : public NotificationService
{
public:
    void authorizationStatus(std::function<void(AuthorizationStatus)> done) override
    {
        done(AuthorizationStatus::authorized);
    }
    void add(const Request &, std::function<void(Error)> done) override { done(std::nullopt); }
};

void checkAnswer(const std::string &body)
{
    if (body.empty())
        return;
    const std::optional<Json> answer = json::tryParse(body);
    if (!answer || !answer->is_object())
        std::abort();
    const auto version = answer->find("jsonrpc");
    if (version == answer->end() || *version != "2.0")
        std::abort();
    if (answer->contains("result") == answer->contains("error"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::MemoryPushTarget cards;
    cards.configs.push_back(MCPHandler::newPushCard("Build", "build"));
    cards.configs.push_back(MCPHandler::newPushCard("Claude Code", "claude-code"));
    ImmediateNotifications notifications;
    MCPHandler handler(cards, &notifications);

    std::string_view rest(reinterpret_cast<const char *>(data), size);
    for (int requests = 0; requests < 16 && !rest.empty(); ++requests) {
        const std::size_t end = rest.find('\n');
        const std::string body(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        int answers = 0;
        handler.handle(body, [&answers](std::string answer) {
            ++answers;
            checkAnswer(answer);
        });
        cards.runQueued();
        if (answers != 1)
            std::abort();
    }
    return 0;
}
