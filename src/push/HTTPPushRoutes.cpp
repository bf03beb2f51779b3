/*
 * Dispatches each request the server has parsed to a handler chosen by method and path, and
 * answers through the connection handle. A push body is decoded in place, or on the server's body
 * decoder worker when the decoder takes its size. deliverPush then applies the path's card
 * identifier, tries the push offer, and finally hands the push to the card store. MCP, agent-hook
 * and card-store push work all pass through onCardStore. onCardStore runs the work in place, or
 * through the runner after making the connection long-lived so that a later answer is not cut off
 * by the request time-out.
 */
#include "push/HTTPPushRoutes.h"

#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/HTTPConnection.h"
#include "push/HTTPPushServer.h"
#include "push/HTTPRequest.h"
#include "push/InvalidJSONMessage.h"
#include "push/MCPHandler.h"

namespace quillpane {

namespace {
bool startsWith(const std::string &s, std::string_view prefix)
{
    // Compares only the first prefix.size() characters, so "/push/cpu" matches "/push/". A shorter
    // string such as "/pus" compares unequal.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The status a push's answer goes with: 413 for one refused as past what cards may keep.
int pushStatus(const PushResponse &response)
{
    // Only a status of exactly "ok" is a success. Every other response is 404 unless it was
    // refused as over the bound.
    if (response.status == "ok")
        return 200;
    return response.overBound ? 413 : 404;
}

// The push a body's text holds, or none with the client's error message; safe on any thread.
std::optional<PushData> decodePush(std::string_view text, std::string &error)
{
    try {
        // Exceptions derived from std::exception that parsing throws become a message for the
        // client instead of leaving this function.
        return PushData::fromText(text);
    } catch (const std::exception &e) {
        error = invalidJSONMessage(e);
        return std::nullopt;
    }
}
} // namespace

HTTPPushRoutes::HTTPPushRoutes(HTTPPushServer &server, CardIdentifiers cardIdentifiers,
                               const AgentHookRoutes::Services &agentHooks)
    : m_server(server)
    , m_cardIdentifiers(std::move(cardIdentifiers))
    , m_agentHooks(std::make_shared<AgentHookRoutes>(agentHooks))
{
    // From here on, every request the server hands over reaches route() through this pointer.
    m_server.setRouteHandler(
        [this](HTTPRequest &&request, const HTTPConnection &connection) { route(std::move(request), connection); });
}

void HTTPPushRoutes::route(HTTPRequest &&request, const HTTPConnection &connection)
{
    const std::string &method = request.method;
    const std::string &path = request.path;
    if (m_mcpHandler && method == "POST" && path == "/mcp")
        return onCardStore(connection, [mcp = m_mcpHandler, body = request.body, connection] {
            answerMCP(*mcp, body, connection);
        });
    // The MCP transport asks for an event stream this way; there is none.
    if (m_mcpHandler && method == "GET" && path == "/mcp")
        return connection.sendResponse(405, "Method not allowed", "text/plain");
    if (method == "POST" && path == "/push")
        return handlePushRequest(std::move(request.body), std::nullopt, connection);
    if (method == "POST" && startsWith(path, "/push/"))
        return handlePushRequest(std::move(request.body), path.substr(6), connection);
    if (method == "GET" && path == "/cards")
        return handleCardsRequest(connection);
    if (method == "DELETE" && startsWith(path, "/cards/")) {
        // Nothing is deleted over HTTP, so the answer must not claim success.
        return connection.sendPushResponse(
            501,
            PushResponse::failure(
                "Deleting cards over HTTP is not supported; delete the card in Quillpane."));
    }
    if (method == "POST" && path == "/hook/claude-code")
        return onCardStore(connection, [hooks = m_agentHooks, body = request.body, connection] {
            hooks->handleClaudeHook(body, connection);
        });
    if (method == "POST" && path == "/hook/gemini-cli")
        return onCardStore(connection, [hooks = m_agentHooks, body = request.body, connection] {
            hooks->handleGeminiHook(body, connection);
        });
    if (method == "GET" && path == "/health")
        return connection.sendResponse(200, R"({"status":"ok"})", "application/json");
    if (method == "GET" && path == "/")
        return connection.sendResponse(200, helpPage(m_server.port()), "text/html");
    // Anything unmatched gets 404, including a known path with the wrong method, such as GET
    // /push.
    connection.sendResponse(404, "Not found", "text/plain");
}

void HTTPPushRoutes::handlePushRequest(std::optional<std::string> &&body, const std::optional<std::string> &pathId,
                                       const HTTPConnection &connection)
{
    // A missing or empty body is refused before any decoding or decoder use.
    if (!body || body->empty())
        return connection.sendPushResponse(400, PushResponse::failure("Empty request body"));
    const std::size_t bytes = body->size();
    // Sizes the decoder does not take are decoded right here on the server's thread.
    if (!m_server.bodyDecoder().takes(bytes)) {
        std::string error;
        std::optional<PushData> data = decodePush(*body, error);
        if (!data)
            return connection.sendPushResponse(400, PushResponse::failure(error));
        // The text is dropped before the push is delivered, and the freed bytes are reported as
        // soon as they are no longer held.
        body.reset();
        m_server.freedMemory().noteFreed(bytes);
        return deliverPush(std::move(*data), bytes, pathId, connection);
    }
    // Decoded by the worker; the connection waits for its answer exempt from the time-out.
    connection.setLongLived(true);
    // The job runs on the worker and returns a function that is run back on the routes' side
    // through m_decoded. That function is dropped if m_decoded is gone.
    m_server.bodyDecoder().run(&m_decoded, [this, body = std::move(*body), bytes, pathId,
                                            connection]() mutable -> std::function<void()> {
        std::string error;
        std::optional<PushData> data = decodePush(body, error);
        // Swapping with an empty string releases the buffer's storage on the worker. clear() alone
        // may keep the capacity.
        std::string().swap(body);
        return [this, data = std::move(data), error = std::move(error), bytes, pathId, connection]() mutable {
            // The bytes are reported as freed on both outcomes, and only once the result is back.
            m_server.freedMemory().noteFreed(bytes);
            if (!data)
                return connection.sendPushResponse(400, PushResponse::failure(error));
            deliverPush(std::move(*data), bytes, pathId, connection);
        };
    });
}

void HTTPPushRoutes::deliverPush(PushData data, std::size_t bytes, const std::optional<std::string> &pathId,
                                 const HTTPConnection &connection)
{
    // A non-empty path identifier overrides any card named in the body.
    if (pathId && !pathId->empty())
        data.card = *pathId;
    if (data.card.empty()) {
        return connection.sendPushResponse(
            400,
            PushResponse::failure(
                "Missing card identifier. Use /push/{card-id} or include 'card' in JSON body."));
    }
    if (m_pushOffer) {
        // An offer that returns a response settles the push and is answered with that response's
        // status. An empty result falls through to the card store.
        if (const auto response = m_pushOffer(data, bytes))
            return connection.sendPushResponse(pushStatus(*response), *response);
    }
    if (!m_onDataReceived)
        return connection.sendPushResponse(503, PushResponse::failure("Server not ready"));
    // The handler is copied into the work, so a later setOnDataReceived does not change a push
    // already queued.
    onCardStore(connection, [handler = m_onDataReceived, data = std::move(data), connection] {
        const PushResponse response = handler(data);
        connection.sendPushResponse(pushStatus(response), response);
    });
}

void HTTPPushRoutes::onCardStore(const HTTPConnection &connection, std::function<void()> work)
{
    // Without a runner the work runs synchronously and the connection keeps its normal time-out.
    if (!m_cardStoreRunner)
        return work();
    // Made long-lived before queuing, so the sweep does not close the connection while the card
    // store has not yet answered.
    connection.setLongLived(true);
    m_cardStoreRunner(std::move(work));
}

void HTTPPushRoutes::handleCardsRequest(const HTTPConnection &connection)
{
    // Starting from an explicit array keeps the list an array even when empty, giving
    // {"cards":[]}.
    Json cards = Json::array();
    if (m_cardIdentifiers) {
        for (const auto &id : m_cardIdentifiers())
            cards.push_back(id);
    }
    Json body = Json::object();
    body["cards"] = cards;
    connection.sendResponse(200, json::dump(body), "application/json");
}

void HTTPPushRoutes::answerMCP(MCPHandler &mcp, const std::optional<std::string> &body,
                               const HTTPConnection &connection)
{
    // An empty body gets a JSON-RPC Invalid Request error with a null id, since no id could be
    // read.
    if (!body || body->empty()) {
        return connection.sendResponse(
            400, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Empty request body"}})",
            "application/json");
    }
    // The answer may come later (a notification being posted): keep the connection open.
    connection.setLongLived(true);
    // The first callback sends the handler's answer whenever it comes. The second hands the server
    // a busy body it may send instead.
    mcp.answer(
        *body,
        [connection](MCPHandler::Answer answer) {
            // A busy answer goes out as 503 with the server's Retry-After line.
            if (answer.busy) {
                return connection.sendResponse(503, std::move(answer.body), "application/json",
                                               HTTPPushServer::retryAfterLine());
            }
            // An empty answer body, as for a notification, gets 202 Accepted, and any other body
            // gets 200.
            connection.sendResponse(answer.body.empty() ? 202 : 200, std::move(answer.body),
                                    "application/json");
        },
        [connection](std::string busy) { connection.allowBusyAnswer(std::move(busy)); });
}

std::string HTTPPushRoutes::helpPage(int port)
{
    // Converted once, then used in both the running notice and the WebSocket address.
    const std::string p = std::to_string(port);
    std::string html;
    // Each fragment is appended followed by a newline.
    auto line = [&html](const std::string &l) {
        html += l;
        html += '\n';
    };
    line("<!DOCTYPE html>");
    line("<html>");
    line("<head><title>Quillpane Local Push Server</title></head>");
    line("<body style=\"font-family: system-ui; max-width: 600px; margin: 40px auto; padding: 20px;\">");
    line("<h1>Quillpane Local Push Server</h1>");
    line("<p>Server is running on port " + p + ".</p>");
    line("<h2>Push Endpoints</h2>");
    line("<ul>");
    line("<li><code>POST /push</code> - Push data to a card</li>");
    line("<li><code>POST /push/{card-id}</code> - Push data to specific card</li>");
    line("<li><code>GET /cards</code> - List registered cards</li>");
    line("<li><code>GET /health</code> - Health check</li>");
    line("<li><code>ws://localhost:" + p + "/ws</code> - WebSocket endpoint</li>");
    line("<li><code>DELETE /cards/{card-id}</code> - Not supported: delete cards in Quillpane</li>");
    line("</ul>");
    line("<h2>Agent Hooks</h2>");
    line("<ul>");
    line("<li><code>POST /hook/claude-code</code> - Claude Code hook events</li>");
    line("<li><code>POST /hook/gemini-cli</code> - Gemini CLI hook events</li>");
    line("</ul>");
    line("<h2>MCP (AI Integration)</h2>");
    line("<p>Quillpane supports the <a href=\"https://modelcontextprotocol.io\">Model Context Protocol</a> "
         "for AI "
         "assistant integration.</p>");
    line("<ul>");
    line("<li><code>POST /mcp</code> - MCP endpoint (JSON-RPC 2.0)</li>");
    line("</ul>");
    line("<h3>Available Tools</h3>");
    line("<ul>");
    line("<li><code>list_cards</code> - List all cards with current values</li>");
    line("<li><code>read_card</code> - Read detailed data from a card</li>");
    line("<li><code>update_card</code> - Push data to a local push card</li>");
    line("<li><code>create_card</code> - Create a new local push card</li>");
    line("<li><code>clear_card_data</code> - Clear all data from a local push card</li>");
    line("<li><code>upsert_card</code> - Create or update a local push card</li>");
    line("</ul>");
    line("</body>");
    // The closing tag is appended without a trailing newline.
    html += "</html>";
    return html;
}

} // namespace quillpane
