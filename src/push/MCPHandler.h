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
#include "push/ResponseBody.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QThreadPool;

namespace quillpane {

class AnswerBudget;
class MCPReadingAnswers;
class NotificationService;
class PushTarget;
class Scheduler;
struct CardConfig;
struct CardData;

class MCPHandler
{
public:
    static constexpr const char *kProtocolVersion = "2025-11-25";

    // Receives the response body; empty only for "notifications/initialized".
    using Reply = std::function<void(std::string)>;
    // What a request is answered with: the response body, in pieces (a large one may be a text
    // other answers share), empty only for "notifications/initialized".
    struct Answer
    {
        ResponseBody body;
        // No room to lay the answer out came within the time allowed: the body is an error
        // response, and the client is to ask again later.
        bool busy = false;
    };
    using AnswerReply = std::function<void(Answer)>;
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
    // one at a time, and replied with on the card store's thread (through its queue): the store
    // goes on while a large answer is written out. Clients asking the same of unchanged cards
    // share one layout (MCPReadingAnswers). Without a runner they are laid out in place.
    void setRunner(Runner runner);
    // setRunner with a worker thread of the handler's own.
    void useWorker();
    // How long a reading answer waits for room among the answers waiting to be sent before it
    // is answered busy, timed by `scheduler` (borrowed; it must outlive the handler). Without
    // one it waits until there is room.
    void setRoomWait(Scheduler *scheduler, std::chrono::milliseconds wait);
    // The bound on answers laid out and waiting to be sent.
    AnswerBudget &answerBudget();

    // Told, with the busy answer for it, of a request that is a read whose answer comes later: it
    // has no effect to lose, so its transport may answer it busy instead to make room.
    using ReadWaiting = std::function<void(std::string busyText)>;
    // Answers one request body, at once or (while a notification is posted, or a reading answer
    // is laid out) later. The reply never refers to this handler, so it may outlive it.
    void answer(const std::string &body, AnswerReply reply, const ReadWaiting &readWaiting = {});
    // answer() with the body in one text.
    void handle(const std::string &body, Reply reply);

    static MCPResponse initializeResult(const std::optional<AnyCodable> &id);
    static MCPResponse toolsList(const std::optional<AnyCodable> &id);
    // `readCuts`: what the bounds left out of the arguments as the call was read.
    void callTool(const std::optional<AnyCodable> &id, const std::optional<AnyCodable::Object> &params,
                  std::function<void(MCPResponse)> done, const PushCuts &readCuts = {});
    // The encoded error response; the fixed internal-error text when it cannot be encoded.
    static std::string errorText(const std::optional<AnyCodable> &id, const MCPError &error);
    // The answer to a request told to ask again later.
    static std::string busyText(const std::optional<AnyCodable> &id);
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
    // encode(wrapToolResult(result, id)), byte for byte, is toolResultAround(quotedToolText(
    // result)): the response is never built as a tree around a text of many megabytes, and the
    // quoted text, the same whatever the request's id, serves every request for it.
    struct QuotedToolText
    {
        std::string quoted;
        bool isError = false;
    };
    static QuotedToolText quotedToolText(Json result);
    // The whole response to the request `id`, its quoted text shared.
    static ResponseBody toolResultAround(const ResponseBody::Shared &quoted, bool isError,
                                         const std::optional<AnyCodable> &id);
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
    // What a reading tool is asked: list_cards, or read_card with the card it names.
    struct ReadingQuestion
    {
        bool readCard = false;
        std::string card;

        bool operator==(const ReadingQuestion &) const = default;
    };
    // What a reading tool answers from: the views of the cards, taken for a question.
    struct Reading
    {
        enum class Tool { listCards, readCard, cardNotFound };
        Tool tool = Tool::listCards;
        std::vector<CardView> views; // every card's, or the one read
        std::string card; // what was asked for, when no card has that name or identifier

        // The tool's result object; on any thread.
        Json result() const;
        // Whether the answer to `other` is, byte for byte, the answer to this.
        bool sameAnswer(const Reading &other) const;
        // About the bytes of its laid-out text.
        std::size_t expectedBytes() const;
    };
    // Whether a view's texts depend on when they are made (a timer's).
    static bool dependsOnTime(const CardView &view);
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
    // The question of a call to a reading tool; nothing when the call is not to a reading tool
    // (or its arguments are wrong, which callTool answers).
    static std::optional<ReadingQuestion> readingQuestion(const std::optional<AnyCodable::Object> &params);
    // The views the answer to `question` is made of, as the cards are now.
    Reading read(const ReadingQuestion &question) const;

    PushTarget &m_cards;
    NotificationService *m_notifications;
    bool m_hasRunner = false;
    // Shared with the layouts under way, which may finish after the handler is gone.
    std::shared_ptr<MCPReadingAnswers> m_readingAnswers;
    // Last: gone first, once the answer it lays out is handed over.
    std::unique_ptr<QThreadPool> m_worker;
};

} // namespace quillpane
