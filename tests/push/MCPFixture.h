#pragma once

#include "engine/CardManagerFixture.h"
#include "fakes/FakeNotificationService.h"
#include "model/Json.h"
#include "push/CardManagerPushTarget.h"
#include "push/MCPHandler.h"

#include <optional>
#include <string>

namespace quillpane {

// A card store on fakes with an MCP handler in front of it.
class MCPFixture : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        manager = makeManager();
        target = std::make_unique<CardManagerPushTarget>(*manager);
        handler = std::make_unique<MCPHandler>(*target, &notifications);
    }

    // The response body; nullopt when no answer came (yet).
    std::optional<std::string> send(const std::string &body)
    {
        std::optional<std::string> answer;
        handler->handle(body, [&answer](std::string text) { answer = std::move(text); });
        return answer;
    }

    Json rpc(const std::string &body)
    {
        const auto text = send(body);
        EXPECT_TRUE(text.has_value());
        return json::parse(text.value_or("null"));
    }

    // The full JSON-RPC response of a tools/call.
    Json callResponse(const std::string &name, const Json &arguments)
    {
        Json request = { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "tools/call" } };
        request["params"] = { { "name", name }, { "arguments", arguments } };
        return rpc(json::dump(request));
    }

    // The tool's result object (parsed from the text content); the JSON-RPC error object
    // under "rpcError" when the call was rejected.
    Json tool(const std::string &name, const Json &arguments = Json::object())
    {
        const Json response = callResponse(name, arguments);
        if (response.contains("error"))
            return Json { { "rpcError", response["error"] } };
        return json::parse(response["result"]["content"][0]["text"].get<std::string>());
    }

    CardConfig addPushCard(const std::string &name, const std::string &identifier)
    {
        CardConfig c = makeCard(name, CardSource::push(identifier));
        c.url.clear();
        add(*manager, c);
        return c;
    }

    const CardState &stateOf(const CardConfig &c) { return *manager->state(c.id); }

    FakeNotificationService notifications;
    std::unique_ptr<CardManager> manager;
    std::unique_ptr<CardManagerPushTarget> target;
    std::unique_ptr<MCPHandler> handler;
};

} // namespace quillpane
