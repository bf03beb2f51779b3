/*
 * Answers MCP messages, which are JSON-RPC 2.0, about the cards held by a PushTarget. answer()
 * rejects a body that is not UTF-8 and parses it with PushText::read, which bounds the tool
 * arguments. It then ignores replies from the client and notifications, and answers initialize,
 * ping and tools/list directly. A tools/call goes to MCPReadingAnswers for list_cards and
 * read_card when a runner is set; every other call goes to callTool, which checks the arguments
 * and dispatches to the tool methods. Each response passes through encode(), which escapes every
 * solidus and falls back to a fixed error text when encoding fails.
 */
#include "push/MCPHandler.h"

#include "model/CardState.h"
#include "model/Iso8601.h"
#include "model/Text.h"
#include "model/ValueText.h"
#include "model/records/CardConfig.h"
#include "model/records/PushItem.h"
#include "model/records/PushText.h"
#include "platform/HandOff.h"
#include "push/InvalidJSONMessage.h"
#include "push/MCPReadingAnswers.h"
#include "push/MCPRequest.h"
#include "push/PushTarget.h"

#include <QThreadPool>

#include <algorithm>
#include <string_view>

namespace quillpane {

namespace {

// What a response that cannot be encoded is answered with.
constexpr const char *kEncodeFailure =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"Failed to encode response"}})";

// MCP clients were written against an encoder that writes a solidus as "\/"; the encoder
// here never escapes it, and in its output a solidus can only stand inside a string.
std::string escapeSolidus(std::string jsonText)
{
    // The solidi are counted first so that a text without any is returned untouched, and the
    // output can be reserved exactly: each '/' grows by one byte, so a{"a":"x/y"} of 11 bytes
    // becomes 12.
    const auto solidi = static_cast<std::size_t>(std::count(jsonText.begin(), jsonText.end(), '/'));
    if (solidi == 0)
        return jsonText; // most texts have none: not copied
    std::string out;
    out.reserve(jsonText.size() + solidi);
    std::size_t from = 0;
    // Each pass copies the run before the next '/' and writes the escaped pair, then `from` moves
    // past the solidus; the append after the loop copies the tail after the last one.
    for (std::size_t at = jsonText.find('/'); at != std::string::npos; at = jsonText.find('/', from)) {
        out.append(jsonText, from, at - from);
        out += "\\/";
        from = at + 1;
    }
    out.append(jsonText, from);
    return out;
}

// The text content of a tool's result: pretty-printed JSON with sorted keys.
std::string toolText(Json result)
{
    // Sorted keys make the text of equal results identical from one call to the next.
    const Json sorted = json::sortedKeys(std::move(result));
    try {
        return escapeSolidus(json::dumpPretty(sorted));
    } catch (const std::exception &) {
        // When pretty-printing throws, the describe form stands in, so a tool still gets text
        // rather than failing the call.
        return escapeSolidus(json::describe(sorted));
    }
}

// A tool's failure ({"error":{...}}) is flagged, so clients do not take it for success.
bool isToolError(const Json &result)
{
    // Only an object whose single member is "error", the shape toolError builds, is flagged;
    // {"error":{...},"success":false} counts as success.
    return result.is_object() && result.size() == 1 && result.contains("error");
}

// The result is one content item of type "text"; "isError" is added only when true, so a
// successful result has no such member.
MCPResponse toolResponse(std::string text, bool isError, const std::optional<AnyCodable> &id)
{
    // Built by moving: the text may run to megabytes.
    AnyCodable::Object content;
    content.emplace("type", "text");
    content.emplace("text", std::move(text));
    AnyCodable::Array list;
    list.emplace_back(std::move(content));
    AnyCodable::Object wrapped;
    wrapped.emplace("content", std::move(list));
    if (isError)
        wrapped.emplace("isError", true);
    return MCPResponse::success(id, std::move(wrapped));
}

// `data` is left empty, so toJson of the error writes only code and message.
MCPError rpcError(std::int64_t code, std::string message)
{
    MCPError error;
    error.code = code;
    error.message = std::move(message);
    return error;
}

// Arguments are read only when they have the JSON type the tool expects.
std::optional<std::string> textArg(const Json &args, const char *key)
{
    // A key present with the wrong JSON type reads as absent, so {"card":5} is reported as a
    // missing card parameter.
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> boolArg(const Json &args, const char *key)
{
    const auto it = args.find(key);
    if (it == args.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<std::int64_t> integerArg(const Json &args, const char *key)
{
    const auto it = args.find(key);
    // Only JSON integers are read; 3.0 or "3" leave the argument unset.
    if (it == args.end() || !it->is_number_integer())
        return std::nullopt;
    return json::toInt64(*it);
}

std::optional<Json> objectArg(const Json &args, const char *key)
{
    const auto it = args.find(key);
    if (it == args.end() || !it->is_object())
        return std::nullopt;
    return *it;
}

std::optional<Json> objectListArg(const Json &args, const char *key)
{
    // One non-object element refuses the whole list, so [{}, 1] reads as absent; an empty array is
    // accepted and counts as given.
    const auto it = args.find(key);
    if (it == args.end() || !it->is_array())
        return std::nullopt;
    for (const Json &element : *it) {
        if (!element.is_object())
            return std::nullopt;
    }
    return *it;
}


// A call's arguments when they are an object; else an empty object.
Json callArguments(const AnyCodable::Object &params)
{
    // Arguments that are not an object (an array or a string) are treated as none, so tools that
    // require parameters report them as missing.
    if (const auto it = params.find("arguments"); it != params.end() && it->second.object())
        return MCPHandler::plainValue(it->second);
    return Json::object();
}

// "build-status" -> "Build Status".
std::string nameFromIdentifier(const std::string &identifier)
{
    // Hyphens become word breaks before casing. For "build-status": "build" gives "Build", then a
    // space, then "status" gives "Status". Because `start <= size`, empty words survive: "a--b"
    // gives "A  B", and "" gives "".
    std::string spaced = identifier;
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    std::string out;
    std::size_t start = 0;
    while (start <= spaced.size()) {
        std::size_t end = spaced.find(' ', start);
        if (end == std::string::npos)
            end = spaced.size();
        const std::string word = spaced.substr(start, end - start);
        // Only the first grapheme is upper-cased, so a multi-byte first letter is kept whole; the
        // rest is lower-cased, so "BUILD" gives "Build".
        const std::string first = text::graphemePrefix(word, 1);
        out += text::toUpper(first) + text::toLower(word.substr(first.size()));
        if (end < spaced.size())
            out += ' ';
        start = end + 1;
    }
    return out;
}

// How a call's arguments are read: what update_card would refuse in an item or in a value's
// list is refused in one left out past a bound too.
const PushText::Reading &argumentsReading()
{
    // Built once and shared. An item counts as valid only when it is an object that
    // PushItem::fromJson accepts after applyItemDefaults; an element of a value's list counts when
    // it is any object.
    static const PushText::Reading reading {
        { "params", "arguments" },
        [](const Json &item) {
            if (!item.is_object())
                return false;
            try {
                PushItem::fromJson(MCPHandler::applyItemDefaults(item));
                return true;
            } catch (const std::exception &) {
                return false;
            }
        },
        [](const Json &element) { return element.is_object(); },
    };
    return reading;
}

} // namespace

// The answers service calls read() through `this`, which is why the destructor closes it before
// the members go.
MCPHandler::MCPHandler(PushTarget &cards, NotificationService *notifications)
    : m_cards(cards)
    , m_notifications(notifications)
    , m_readingAnswers(
          MCPReadingAnswers::make(cards, [this](const ReadingQuestion &question) { return read(question); }))
{
}

MCPHandler::~MCPHandler()
{
    // Order matters: the reading answers are closed first, then every task queued on the worker is
    // waited for, before the members those tasks use are destroyed.
    m_readingAnswers->close();
    if (m_worker)
        m_worker->waitForDone();
}

void MCPHandler::setRunner(Runner runner)
{
    // m_hasRunner decides in answer() whether list_cards and read_card go to the reading answers;
    // an empty runner sends them inline through callTool.
    m_hasRunner = static_cast<bool>(runner);
    m_readingAnswers->setRunner(std::move(runner));
}

void MCPHandler::useWorker()
{
    // The pool is made once; a later call only installs the runner again over the same pool.
    if (!m_worker) {
        m_worker = std::make_unique<QThreadPool>();
        // One at a time: a single answer's working memory is held at once.
        m_worker->setMaxThreadCount(1);
        m_worker->setObjectName("quillpane-mcp");
    }
    // The runner keeps a plain pointer to the pool, which m_worker owns until the destructor has
    // waited on it.
    setRunner([pool = m_worker.get()](std::function<void()> task) {
        pool->start(handoff::handed(std::move(task)));
    });
}

void MCPHandler::setRoomWait(Scheduler *scheduler, std::chrono::milliseconds wait)
{
    m_readingAnswers->setRoomWait(scheduler, wait);
}

AnswerBudget &MCPHandler::answerBudget()
{
    return m_readingAnswers->budget();
}

void MCPHandler::handle(const std::string &body, Reply reply)
{
    // Flattens the answer's body into one string; messages that get no reply arrive as an empty
    // string.
    answer(body, [reply = std::move(reply)](Answer answer) { reply(answer.body.joined()); });
}

void MCPHandler::answer(const std::string &body, AnswerReply answerReply, const ReadWaiting &readWaiting)
{
    // `reply` borrows answerReply and serves only the synchronous branches, all of which run
    // before answerReply is moved into an asynchronous path.
    const auto reply = [&answerReply](std::string text) {
        answerReply(Answer { ResponseBody(std::move(text)) });
    };
    // Refused before parsing, with a null id, since no id can be read from such a body.
    if (!text::isValidUtf8(body))
        return reply(errorText(std::nullopt, rpcError(MCPError::kInvalidRequest, "Invalid encoding")));

    MCPRequest request;
    PushCuts readCuts;
    try {
        // The arguments of a call are read with what a card keeps of a push: update_card's
        // items or values of many megabytes take no more memory or time than those kept. The
        // rest of the message (its id, its method) is read as it stands.
        const PushText read = PushText::read(body, argumentsReading());
        readCuts = read.cuts();
        const Json &message = read.json();
        // A client's answer to a request of ours (we send none) gets no reply either.
        if (message.is_object() && !message.contains("method") &&
            (message.contains("result") || message.contains("error")))
            return reply(std::string());
        // Unlike the outer catch, the message parsed here, so readableId may still recover the id.
        try {
            request = MCPRequest::fromJson(message);
        } catch (const std::exception &e) {
            // The id, when it can be read, lets the client match the error to its request.
            return reply(errorText(MCPRequest::readableId(message),
                                   rpcError(MCPError::kInvalidRequest, invalidJSONMessage(e))));
        }
    } catch (const std::exception &e) {
        return reply(errorText(std::nullopt, rpcError(MCPError::kInvalidRequest, invalidJSONMessage(e))));
    }
    // Checked after parsing, so the error carries the request's id.
    if (request.jsonrpc != "2.0")
        return reply(
            errorText(request.id, rpcError(MCPError::kInvalidRequest, "Only JSON-RPC 2.0 supported")));

    // Notifications are never answered (202 with no body).
    if (request.method == "notifications/initialized" || !request.hasId)
        return reply(std::string());
    if (request.method == "initialize")
        return reply(encode(initializeResult(request.id)));
    if (request.method == "ping")
        return reply(encode(MCPResponse::success(request.id, AnyCodable::Object {})));
    if (request.method == "tools/list")
        return reply(encode(toolsList(request.id)));
    if (request.method == "tools/call") {
        // readingQuestion gives nothing for other tools, or for read_card without a string card;
        // those fall through to callTool, which reports the problem.
        if (m_hasRunner) {
            if (auto question = readingQuestion(request.params)) {
                // When readWaiting is given, it receives a ready "Server busy" error for this id
                // before the question is handed over.
                if (readWaiting)
                    readWaiting(busyText(request.id));
                return m_readingAnswers->ask(request.id, std::move(*question), std::move(answerReply));
            }
        }
        // The callback encodes whatever response callTool produces; update_card takes it along and
        // may answer later.
        return callTool(
            request.id, request.params,
            [answerReply = std::move(answerReply)](const MCPResponse &response) {
                answerReply(Answer { ResponseBody(encode(response)) });
            },
            readCuts);
    }
    // An unknown method gets -32601, with its name in the message.
    reply(errorText(request.id, rpcError(MCPError::kMethodNotFound, "Method not found: " + request.method)));
}

MCPResponse MCPHandler::initializeResult(const std::optional<AnyCodable> &id)
{
    AnyCodable::Object result;
    result["protocolVersion"] = kProtocolVersion;
    result["serverInfo"] = AnyCodable::Object { { "name", "Quillpane" }, { "version", "1.0" } };
    result["capabilities"] = AnyCodable::Object { { "tools", AnyCodable::Object {} } };
    return MCPResponse::success(id, std::move(result));
}

MCPResponse MCPHandler::toolsList(const std::optional<AnyCodable> &id)
{
    AnyCodable::Array tools;
    // The tools are listed in catalogue order, each with its name, description and input schema.
    for (const MCPTool &tool : toolCatalogue()) {
        tools.push_back(AnyCodable::Object {
            { "name", tool.name },
            { "description", tool.description },
            { "inputSchema", tool.inputSchema },
        });
    }
    return MCPResponse::success(id, AnyCodable::Object { { "tools", std::move(tools) } });
}

std::string MCPHandler::encode(const MCPResponse &response)
{
    try {
        std::string text = json::dump(toJson(response));
        // Output that is not valid UTF-8, or that throws while dumping, is replaced by
        // kEncodeFailure, which has a null id and code -32603, so the client cannot match it to
        // its request.
        if (!text::isValidUtf8(text))
            return kEncodeFailure;
        return escapeSolidus(std::move(text));
    } catch (const std::exception &) {
        return kEncodeFailure;
    }
}

std::string MCPHandler::errorText(const std::optional<AnyCodable> &id, const MCPError &error)
{
    return encode(MCPResponse::failure(id, error));
}

std::string MCPHandler::busyText(const std::optional<AnyCodable> &id)
{
    return errorText(id, rpcError(MCPError::kInternalError, "Server busy"));
}

Json MCPHandler::plainValue(const AnyCodable &value)
{
    return toJson(value);
}

// Builds {"error":{"code":...,"message":...}}, the shape isToolError flags: a tool-level failure
// carried inside a successful JSON-RPC result, unlike rpcError.
Json MCPHandler::toolError(const std::string &code, const std::string &message)
{
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message;
    Json out = Json::object();
    out["error"] = std::move(error);
    return out;
}

MCPResponse MCPHandler::wrapToolResult(const Json &result, const std::optional<AnyCodable> &id)
{
    return toolResponse(toolText(result), isToolError(result), id);
}

MCPHandler::QuotedToolText MCPHandler::quotedToolText(Json result)
{
    QuotedToolText out;
    out.isError = isToolError(result);
    std::string text = toolText(std::move(result));
    // Escaped as encode() escapes the text inside the response, without the copies a tree of it
    // costs.
    json::appendQuoted(out.quoted, text);
    // Swapping with an empty string releases the plain text's memory before the solidus pass, so
    // it is never held alongside both quoted copies.
    std::string().swap(text);
    if (out.quoted.find('/') != std::string::npos)
        out.quoted = escapeSolidus(std::move(out.quoted));
    return out;
}

ResponseBody MCPHandler::toolResultAround(const ResponseBody::Shared &quoted, bool isError,
                                          const std::optional<AnyCodable> &id)
{
    // The response laid out around an empty text, as encode() lays out any; the quoted text
    // goes in its place. Members are written in order and the text's member is the last one
    // named "text".
    std::string around = encode(toolResponse(std::string(), isError, id));
    constexpr std::string_view member = R"("text":)";
    // The layout is split at the last `"text":""`: it keeps everything up to and including
    // `"text":`, puts the already-quoted text in its place, then continues after the two quote
    // marks of the empty string.
    const std::size_t at = around.rfind(std::string(member) + R"("")");
    // Not found when encode() fell back to kEncodeFailure, which has no text member.
    if (at == std::string::npos)
        return ResponseBody(std::move(around)); // the response itself could not be encoded
    ResponseBody body(around.substr(0, at + member.size()));
    body.append(quoted);
    // The +2 skips the empty "" pair that the quoted text replaces.
    body.append(around.substr(at + member.size() + 2));
    return body;
}

void MCPHandler::callTool(const std::optional<AnyCodable> &id,
                          const std::optional<AnyCodable::Object> &params,
                          std::function<void(MCPResponse)> done, const PushCuts &readCuts)
{
    // Problems with the parameters are reported as JSON-RPC -32602 errors, not as tool errors.
    auto invalid = [&](const std::string &message) {
        done(MCPResponse::failure(id, rpcError(MCPError::kInvalidParams, message)));
    };
    const AnyCodable::Object empty;
    // Missing params act as an empty object, so such a call is answered "Missing tool name".
    const AnyCodable::Object &p = params ? *params : empty;
    const auto nameIt = p.find("name");
    if (nameIt == p.end() || !nameIt->second.string())
        return invalid("Missing tool name");
    const std::string name = *nameIt->second.string();

    const Json args = callArguments(p);

    auto wrap = [&](const Json &result) {
        done(wrapToolResult(result, id));
    };

    if (name == "list_cards")
        return wrap(listCardsTool());
    if (name == "read_card") {
        const auto card = textArg(args, "card");
        if (!card)
            return invalid("Missing required parameter: card");
        return wrap(readCardTool(*card));
    }
    if (name == "update_card") {
        UpdateCardArguments a;
        const auto card = textArg(args, "card");
        if (!card)
            return invalid("Missing required parameter: card");
        a.card = *card;
        a.valueText = textArg(args, "value");
        a.valueList = objectListArg(args, "value");
        a.items = objectListArg(args, "items");
        a.notification = objectArg(args, "notification");
        // Exactly one of value, items or notification is required: {"value":"3","items":[]} counts
        // 2 and is refused, since an empty list still counts.
        const int modes =
            ((a.valueText || a.valueList) ? 1 : 0) + (a.items ? 1 : 0) + (a.notification ? 1 : 0);
        if (modes == 0)
            return invalid("One of 'value', 'items', or 'notification' is required");
        if (modes > 1)
            return invalid("Only one of 'value', 'items', or 'notification' can be provided");
        a.title = textArg(args, "title");
        a.type = textArg(args, "type");
        a.icon = textArg(args, "icon");
        a.emoji = textArg(args, "emoji");
        a.color = textArg(args, "color");
        a.columns = integerArg(args, "columns");
        a.menuBar = boolArg(args, "menuBar");
        a.menuBarBackground = textArg(args, "menuBarBackground");
        a.actions = objectListArg(args, "actions");
        // The cuts made while reading the body go with the arguments to updateCardTool.
        a.cuts = readCuts;
        // update_card is the one tool answered through a callback; `done` is moved into it, so the
        // answer may come after callTool returns.
        return updateCardTool(
            a, [id, done = std::move(done)](const Json &result) { done(wrapToolResult(result, id)); });
    }
    if (name == "create_card") {
        const auto cardName = textArg(args, "name");
        const auto identifier = textArg(args, "identifier");
        if (!cardName || !identifier)
            return invalid("Missing required parameters: name, identifier");
        return wrap(createCardTool(*cardName, *identifier));
    }
    if (name == "clear_card_data") {
        const auto card = textArg(args, "card");
        if (!card)
            return invalid("Missing required parameter: card");
        return wrap(clearCardDataTool(*card));
    }
    if (name == "upsert_card") {
        const auto identifier = textArg(args, "identifier");
        if (!identifier)
            return invalid("Missing required parameter: identifier");
        return wrap(upsertCardTool(*identifier, textArg(args, "name"), boolArg(args, "defaultMenuBar"),
                                   textArg(args, "defaultMenuBarBackground"),
                                   textArg(args, "defaultMenuBarTextColor")));
    }
    // An unknown tool is reported as -32601, with both prefixes in the message.
    done(MCPResponse::failure(
        id, rpcError(MCPError::kMethodNotFound, "Method not found: Tool not found: " + name)));
}

std::optional<MCPHandler::ReadingQuestion>
MCPHandler::readingQuestion(const std::optional<AnyCodable::Object> &params)
{
    if (!params)
        return std::nullopt;
    const auto nameIt = params->find("name");
    if (nameIt == params->end() || !nameIt->second.string())
        return std::nullopt;
    const std::string &name = *nameIt->second.string();
    if (name == "list_cards")
        return ReadingQuestion {};
    // A read_card question is made only when "card" is a string; otherwise callTool handles the
    // call and reports the missing parameter.
    if (name == "read_card") {
        if (auto card = textArg(callArguments(*params), "card"))
            return ReadingQuestion { true, std::move(*card) };
    }
    return std::nullopt;
}

MCPHandler::Reading MCPHandler::read(const ReadingQuestion &question) const
{
    Reading reading;
    // read() builds the answer from the views of all cards, from one card's view, or from
    // cardNotFound with the asked name when findCard returns null.
    if (!question.readCard) {
        reading.views = cardViews();
    } else if (const CardConfig *config = findCard(question.card)) {
        reading.tool = Reading::Tool::readCard;
        reading.views.push_back(viewOf(*config));
    } else {
        reading.tool = Reading::Tool::cardNotFound;
        reading.card = question.card;
    }
    return reading;
}

Json MCPHandler::createCardTool(const std::string &name, const std::string &identifier)
{
    // Push identifiers stay unique: an existing one is a CARD_EXISTS tool error, and no card is
    // added.
    if (findPushCard(identifier))
        return toolError("CARD_EXISTS", "Card with identifier '" + identifier + "' already exists");
    const CardConfig config = newPushCard(name, identifier);
    m_cards.addCard(config);
    Json out = Json::object();
    out["success"] = true;
    out["message"] = "Created card '" + name + "' with identifier '" + identifier + "'";
    out["id"] = config.id.toString();
    return out;
}

Json MCPHandler::clearCardDataTool(const std::string &card)
{
    // Only a card whose source is a push with this identifier matches; any other card reads as not
    // found.
    const CardConfig *config = findPushCard(card);
    if (!config)
        return toolError("CARD_NOT_FOUND", "Card '" + card + "' not found or is not a local push card");
    m_cards.clearCardData(config->id);
    Json out = Json::object();
    out["success"] = true;
    out["message"] = "Cleared data for card '" + card + "'. Card is now in awaiting state.";
    return out;
}

Json MCPHandler::upsertCardTool(const std::string &identifier, const std::optional<std::string> &name,
                                std::optional<bool> defaultMenuBar,
                                const std::optional<std::string> &defaultMenuBarBackground,
                                const std::optional<std::string> &defaultMenuBarTextColor)
{
    Json out = Json::object();
    out["success"] = true;
    if (const CardConfig *existing = findPushCard(identifier)) {
        // Only the fields given change; a field that is absent keeps its stored value, while a
        // given false still sets defaultMenuBar.
        CardConfig config = *existing;
        if (name)
            config.name = *name;
        if (defaultMenuBar)
            config.defaultMenuBar = *defaultMenuBar;
        if (defaultMenuBarBackground)
            config.defaultMenuBarBackground = defaultMenuBarBackground;
        if (defaultMenuBarTextColor)
            config.defaultMenuBarTextColor = defaultMenuBarTextColor;
        m_cards.updateCard(config);
        out["action"] = "updated";
        out["message"] = "Updated card '" + config.name + "' with identifier '" + identifier + "'";
        out["id"] = config.id.toString();
        return out;
    }
    // Without a name, one is derived from the identifier; defaultMenuBar defaults to false, and
    // the colours stay unset when absent.
    CardConfig config = newPushCard(name ? *name : nameFromIdentifier(identifier), identifier);
    config.defaultMenuBar = defaultMenuBar.value_or(false);
    config.defaultMenuBarBackground = defaultMenuBarBackground;
    config.defaultMenuBarTextColor = defaultMenuBarTextColor;
    m_cards.addCard(config);
    out["action"] = "created";
    out["message"] = "Created card '" + config.name + "' with identifier '" + identifier + "'";
    out["id"] = config.id.toString();
    return out;
}

const CardConfig *MCPHandler::findPushCard(const std::string &identifier) const
{
    // A linear scan; the first push card with this identifier wins.
    for (const CardConfig &config : m_cards.cardConfigs()) {
        const std::string *id = config.source.pushIdentifier();
        if (id && *id == identifier)
            return &config;
    }
    return nullptr;
}

CardConfig MCPHandler::newPushCard(const std::string &name, const std::string &identifier)
{
    CardConfig config;
    // Each call makes a fresh random id; the card starts with an empty url, a 60 refresh interval,
    // no auth and cloud sync on.
    config.id = Uuid::random();
    config.name = name;
    config.url = "";
    config.refreshInterval = 60;
    config.source = CardSource::push(identifier);
    config.authType = AuthType::none;
    config.cloudSyncEnabled = true;
    return config;
}

} // namespace quillpane
