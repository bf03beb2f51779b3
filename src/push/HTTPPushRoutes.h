#pragma once

#include "push/AgentHookRoutes.h"
#include "push/PushListener.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class HTTPConnection;
class HTTPPushServer;
class MCPHandler;
struct HTTPRequest;
struct PushData;

// The route table of the loopback HTTP server: MCP, push, card list, health and help page.
// It runs on the server's thread. With a card store runner, MCP, the agent hooks and any
// push the offer does not settle are handled on the card store's thread and answered from
// there.
class HTTPPushRoutes
{
public:
    using CardIdentifiers = std::function<std::vector<std::string>()>;

    // Installs itself as the server's route handler. The agent hooks' services are borrowed.
    HTTPPushRoutes(HTTPPushServer &server, CardIdentifiers cardIdentifiers,
                   const AgentHookRoutes::Services &agentHooks);

    void setOnDataReceived(PushListener::Handler handler)
    {
        m_agentHooks->setOnDataReceived(handler);
        m_onDataReceived = std::move(handler);
    }
    // Tried first for every push, on the server's thread.
    void setPushOffer(PushListener::Offer offer) { m_pushOffer = std::move(offer); }
    // Runs work on the card store's thread, later. Without one everything is handled in place.
    using CardStoreRunner = std::function<void(std::function<void()> work)>;
    void setCardStoreRunner(CardStoreRunner runner) { m_cardStoreRunner = std::move(runner); }
    // Borrowed; without one, /mcp is not served.
    void setMCPHandler(MCPHandler *handler) { m_mcpHandler = handler; }

    void route(HTTPRequest &&request, const HTTPConnection &connection);
    void handlePushRequest(std::optional<std::string> &&body, const std::optional<std::string> &pathId,
                           const HTTPConnection &connection);
    void handleCardsRequest(const HTTPConnection &connection);
    static std::string helpPage(int port);

private:
    // The MCP handler outlives the routes' server, so work queued with it stays valid.
    static void answerMCP(MCPHandler &mcp, const std::optional<std::string> &body, const HTTPConnection &connection);
    // Runs `work` where the card store lives: in place, or through the runner with the
    // connection kept open (exempt from the time-out) for the answer sent from there.
    void onCardStore(const HTTPConnection &connection, std::function<void()> work);
    // Sends a decoded push on: the path's card identifier, the offer, the card store.
    void deliverPush(PushData data, std::size_t bytes, const std::optional<std::string> &pathId,
                     const HTTPConnection &connection);

    HTTPPushServer &m_server;
    CardIdentifiers m_cardIdentifiers;
    PushListener::Handler m_onDataReceived;
    PushListener::Offer m_pushOffer;
    // POST /hook/claude-code and POST /hook/gemini-cli. Shared with the work queued to the
    // card store's thread, which may run after the routes are gone.
    std::shared_ptr<AgentHookRoutes> m_agentHooks;
    MCPHandler *m_mcpHandler = nullptr;
    CardStoreRunner m_cardStoreRunner;
    // Large bodies are decoded by the server's decoder; what it hands back comes through
    // this, and is dropped once the routes are gone. Last: gone first.
    QObject m_decoded;
};

} // namespace quillpane
