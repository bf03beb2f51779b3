#pragma once

#include "push/AgentHookRoutes.h"
#include "push/PushListener.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class HTTPConnection;
class HTTPPushServer;
class MCPHandler;
struct HTTPRequest;

// The route table of the loopback HTTP server: MCP, push, card list, health and help page.
class HTTPPushRoutes
{
public:
    using CardIdentifiers = std::function<std::vector<std::string>()>;

    // Installs itself as the server's route handler. The agent hooks' services are borrowed.
    HTTPPushRoutes(HTTPPushServer &server, CardIdentifiers cardIdentifiers,
                   const AgentHookRoutes::Services &agentHooks);

    void setOnDataReceived(PushListener::Handler handler)
    {
        m_agentHooks.setOnDataReceived(handler);
        m_onDataReceived = std::move(handler);
    }
    // Borrowed; without one, /mcp is not served.
    void setMCPHandler(MCPHandler *handler) { m_mcpHandler = handler; }

    void route(const HTTPRequest &request, const HTTPConnection &connection);
    void handlePushRequest(const std::optional<std::string> &body, const std::optional<std::string> &pathId,
                           const HTTPConnection &connection);
    void handleCardsRequest(const HTTPConnection &connection);
    void handleMCPRequest(const std::optional<std::string> &body, const HTTPConnection &connection);
    static std::string helpPage(int port);

private:
    HTTPPushServer &m_server;
    CardIdentifiers m_cardIdentifiers;
    PushListener::Handler m_onDataReceived;
    // POST /hook/claude-code and POST /hook/gemini-cli.
    AgentHookRoutes m_agentHooks;
    MCPHandler *m_mcpHandler = nullptr;
};

} // namespace quillpane
