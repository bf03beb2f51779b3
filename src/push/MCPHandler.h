#pragma once

// The MCP endpoint: JSON-RPC 2.0 bodies posted to POST /mcp in, one response body out. It
// keeps no per-client state, answers the handshake, lists the tool catalogue and runs the
// tools against the card store. Lives on the main thread, where the card store lives.

#include "model/CardFetchResult.h"
#include "model/Json.h"
#include "model/PushCuts.h"
#include "model/ValueTextContext.h"
#include "model/records/AnyCodable.h"
#include "push/MCPError.h"
#include "push/MCPResponse.h"
#include "push/MCPTool.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace quillpane {

class NotificationService;
class PushTarget;
struct CardConfig;
struct CardData;

class MCPHandler
{
public:
    static constexpr const char *kProtocolVersion = "2025-11-25";

    // Receives the response body; empty only for "notifications/initialized".
    using Reply = std::function<void(std::string)>;
    // Receives a tool's result object (a success or a tool error object).
    using ToolDone = std::function<void(Json)>;

    // The arguments of update_card as the dispatcher read them; a value of the wrong JSON
    // type is absent.
    struct UpdateCardArguments
    {
        std::string card;
        std::optional<std::string> valueText;
        std::optional<Json> valueList; // a list of objects
        std::optional<Json> items; // a list of objects
        std::optional<Json> notification;
        std::optional<std::string> title;
        std::optional<std::string> type;
        std::optional<std::string> icon;
        std::optional<std::string> emoji;
        std::optional<std::string> color;
        std::optional<std::int64_t> columns;
        std::optional<bool> menuBar;
        std::optional<std::string> menuBarBackground;
        std::optional<Json> actions; // a list of objects, passed on unchanged
        PushCuts cuts; // what the bounds left out as the call was read
    };

    // Runs a task later, on a thread of its own.
    using Runner = std::function<void(std::function<void()> task)>;

    // Both are borrowed. Without a notification service every notification is refused as
    // disabled. A notification still pending needs the service alive, not the handler.
    MCPHandler(PushTarget &cards, NotificationService *notifications);
    // Waits for an answer being laid out on the worker.
    ~MCPHandler();
    MCPHandler(const MCPHandler &) = delete;
    MCPHandler &operator=(const MCPHandler &) = delete;

    // From now on the answers of the reading tools (list_cards, read_card), which may carry
    // every value of every card, are laid out by `runner` from what the cards hold when asked,
    // and replied with on the card store's thread (through its queue): the store goes on while
    // a large answer is written out. Without a runner they are laid out in place.
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    // setRunner with a worker thread of the handler's own, one answer at a time.
    void useWorker();

    // Answers one request body, at once or (while a notification is posted) later. The reply
    // never refers to this handler, so it may outlive it.
    void handle(const std::string &body, Reply reply);

    static MCPResponse initializeResult(const std::optional<AnyCodable> &id);
    static MCPResponse toolsList(const std::optional<AnyCodable> &id);
    // `readCuts`: what the bounds left out of the arguments as the call was read.
    void callTool(const std::optional<AnyCodable> &id, const std::optional<AnyCodable::Object> &params,
                  std::function<void(MCPResponse)> done, const PushCuts &readCuts = {});
    // The encoded error response; the fixed internal-error text when it cannot be encoded.
    static std::string errorText(const std::optional<AnyCodable> &id, const MCPError &error);
    // Compact JSON of the response, or the fixed internal-error text.
    static std::string encode(const MCPResponse &response);

    // The six tools, in the order tools/list shows them. Built once.
    static const std::vector<MCPTool> &toolCatalogue();

    // The tools; each gives its result object.
    Json listCardsTool() const;
    Json readCardTool(const std::string &card) const;
    Json createCardTool(const std::string &name, const std::string &identifier);
    Json clearCardDataTool(const std::string &card);
    Json upsertCardTool(const std::string &identifier, const std::optional<std::string> &name,
                        std::optional<bool> defaultMenuBar,
                        const std::optional<std::string> &defaultMenuBarBackground,
                        const std::optional<std::string> &defaultMenuBarTextColor);
    void updateCardTool(const UpdateCardArguments &arguments, ToolDone done);
    void sendNotification(const std::string &card, const Json &notification, ToolDone done);
    static Json applyItemDefaults(Json item);

    // A wrapped value as the plain JSON value it holds, recursively.
    static Json plainValue(const AnyCodable &value);
    // The tool result object as MCP text content: pretty-printed JSON with sorted keys.
    static MCPResponse wrapToolResult(const Json &result, const std::optional<AnyCodable> &id);
    // encode(wrapToolResult(result, id)), byte for byte, without building the response's tree
    // around a text of many megabytes.
    static std::string encodeToolResult(Json result, const std::optional<AnyCodable> &id);
    Json cardSummary(const CardConfig &config) const;
    Json cardDetail(const CardConfig &config) const;

    // What the reading tools show of one card, taken on the card store's thread. A result
    // never changes and is shared with the store, so taking one copies none of its values.
    struct CardView
    {
        Json header; // id, name, type and identifier
        bool hasState = false;
        CardFetchResult result;
        std::optional<std::chrono::system_clock::time_point> lastUpdated;
        bool isLoading = false;
        bool isStale = false;
        ValueTextContext context;
    };
    CardView viewOf(const CardConfig &config) const;
    // Every card's view, in card order.
    std::vector<CardView> cardViews() const;
    // list_cards' result.
    static Json cardList(const std::vector<CardView> &views);
    static Json summaryOf(const CardView &view);
    static Json detailOf(const CardView &view);
    static Json itemDetail(const CardData &item, const ValueTextContext &context);
    // {"error":{"code":..., "message":...}}
    static Json toolError(const std::string &code, const std::string &message);
    // A new local push card as the tools and the agent hooks create it.
    static CardConfig newPushCard(const std::string &name, const std::string &identifier);

private:
    const CardConfig *findPushCard(const std::string &identifier) const;
    // The card read_card names: by name in any case, or by push identifier exactly.
    const CardConfig *findCard(const std::string &card) const;
    // A reading tool's result, to be made later on any thread from what the cards hold now;
    // nothing when the call is not to a reading tool (or its arguments are wrong, which
    // callTool answers).
    std::optional<std::function<Json()>> readingCall(const std::optional<AnyCodable::Object> &params) const;
    // Lays the reading out on the runner and replies with it on the card store's thread.
    void answerLater(const std::optional<AnyCodable> &id, std::function<Json()> reading, Reply reply);

    PushTarget &m_cards;
    NotificationService *m_notifications;
    Runner m_runner;
    // Last: gone first, once the answer it lays out is handed over.
    std::unique_ptr<QThreadPool> m_worker;
};

} // namespace quillpane
