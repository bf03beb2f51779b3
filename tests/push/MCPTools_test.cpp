/*
 * Tests the MCP tool layer through MCPFixture by sending JSON-RPC "tools/call" bodies to the
 * handler and checking the answers against the card manager's state. Each test builds cards with
 * addPushCard, add and makeCard, sets their results through updateState, then checks either the
 * decoded tool JSON or the raw response text. Several tests first record each answer given in
 * place, then switch the handler to a worker with useWorker or setRunner. They require the same
 * text, delivered back on the application thread. One test checks that equal asks share a single
 * laid-out text, counted once in the answer budget.
 */
#include "model/CardValue.h"
#include "model/Iso8601.h"
#include "model/ValueText.h"
#include "model/records/PushData.h"
#include "push/AnswerBudget.h"
#include "push/MCPFixture.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <vector>

using namespace quillpane;

namespace {

// Builds a text item whose id and title are both the given title, so two items built with one
// title share an id.
CardData textItem(const std::string &title, const std::string &value)
{
    CardData item;
    item.id = title;
    item.title = title;
    item.setValue(CardValue::text(value));
    return item;
}

class MCPTools : public MCPFixture
{
};

// Assistants read every description of the tool list: the program's values show in a tray and
// its icons are its own symbols, not another desktop's menu bar and symbol set.
TEST(MCPToolCatalogue, DescriptionsSpeakOfTheTrayAndSymbols)
{
    // Matches either phrase in any case, with or without the space or hyphen; each hit is kept as
    // "key: value" so a failure shows which field holds it.
    const std::regex foreign("menu[ -]bar|sf ?symbol", std::regex::icase);
    std::vector<std::string> found;
    // Recurses through objects and arrays, but only string values stored under an object key are
    // searched, so a bare string inside an array is walked past without a check.
    std::function<void(const Json &)> walk = [&](const Json &j) {
        if (j.is_object()) {
            for (const auto &[key, value] : j.items()) {
                if (value.is_string() && std::regex_search(value.get<std::string>(), foreign))
                    found.push_back(key + ": " + value.get<std::string>());
                walk(value);
            }
        } else if (j.is_array()) {
            for (const Json &value : j)
                walk(value);
        }
    };
    for (const MCPTool &tool : MCPHandler::toolCatalogue())
        walk(toJson(tool));
    // Comparing with an empty vector makes a failure print every offending key and text, not just
    // a count.
    EXPECT_EQ(found, std::vector<std::string>());
}

TEST_F(MCPTools, DispatcherRejectsMissingNamesToolsAndArguments)
{
    struct Case
    {
        const char *name;
        std::string params; // the "params" member, or empty for none
        int code;
        std::string message;
    };
    // A params member that is absent, empty or has a non-string name gives -32602; an unknown tool
    // gives -32601 with the tool's name appended. Arguments that are not an object, or a required
    // parameter of the wrong type (such as "card":1), count as missing. create_card names both of
    // its parameters whichever one is absent.
    const std::vector<Case> cases = {
        { "no params", "", -32602, "Missing tool name" },
        { "empty params", "{}", -32602, "Missing tool name" },
        { "numeric name", R"({"name":5})", -32602, "Missing tool name" },
        { "unknown tool", R"({"name":"delete_card"})", -32601,
          "Method not found: Tool not found: delete_card" },
        { "arguments as text", R"({"name":"read_card","arguments":"card"})", -32602,
          "Missing required parameter: card" },
        { "clear without card", R"({"name":"clear_card_data","arguments":{"card":1}})", -32602,
          "Missing required parameter: card" },
        { "numeric identifier", R"({"name":"create_card","arguments":{"name":"A","identifier":3}})", -32602,
          "Missing required parameters: name, identifier" },
        { "create without name", R"({"name":"create_card","arguments":{"identifier":"a"}})", -32602,
          "Missing required parameters: name, identifier" },
        { "upsert without identifier", R"({"name":"upsert_card","arguments":{"name":"A"}})", -32602,
          "Missing required parameter: identifier" },
        { "update without card", R"({"name":"update_card","arguments":{"value":"1"}})", -32602,
          "Missing required parameter: card" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The id 5 is echoed in every error response, which the check below relies on.
        std::string body = R"({"jsonrpc":"2.0","id":5,"method":"tools/call")";
        if (!c.params.empty())
            body += R"(,"params":)" + c.params;
        body += "}";
        const Json response = rpc(body);
        EXPECT_EQ(response["id"], 5);
        EXPECT_EQ(response["error"], (Json { { "code", c.code }, { "message", c.message } }));
    }
    // None of the rejected calls may create a card.
    EXPECT_TRUE(manager->cardConfigs().empty());
}

TEST_F(MCPTools, ResultIsSortedPrettyTextAndFailuresAreFlagged)
{
    // An unknown card is not a protocol error: it comes back as a result flagged isError, with the
    // tool's JSON as two-space-indented text.
    const Json response = callResponse("read_card", { { "card", "nothing" } });
    EXPECT_EQ(response["id"], 1);
    EXPECT_FALSE(response.contains("error"));
    EXPECT_EQ(response["result"].size(), 2u); // "content" and the error flag
    EXPECT_EQ(response["result"]["isError"], true);
    const Json &content = response["result"]["content"];
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(content[0]["type"], "text");
    EXPECT_EQ(content[0]["text"],
              "{\n  \"error\": {\n    \"code\": \"CARD_NOT_FOUND\",\n"
              "    \"message\": \"Card not found: nothing\"\n  }\n}");

    // The first upsert of "x" creates the card, so the later calls below update it and the
    // create_card failure finds "x" taken.
    const Json created = tool("upsert_card", { { "identifier", "x" } });
    const std::string text =
        callResponse("upsert_card", { { "identifier", "x" } })["result"]["content"][0]["text"];
    // The keys appear in sorted order: action, id, message, success.
    EXPECT_LT(text.find("\"action\""), text.find("\"id\""));
    EXPECT_LT(text.find("\"id\""), text.find("\"message\""));
    EXPECT_LT(text.find("\"message\""), text.find("\"success\""));
    EXPECT_EQ(created["success"], true);
    // A successful call omits isError rather than setting it to false.
    EXPECT_FALSE(callResponse("upsert_card", { { "identifier", "x" } })["result"].contains("isError"));

    // Every tool failure carries the flag, its text unchanged.
    struct Failure
    {
        const char *tool;
        Json arguments;
        std::string message;
    };
    const std::vector<Failure> failures {
        { "create_card", { { "name", "X" }, { "identifier", "x" } }, "Card with identifier 'x' already exists" },
        { "update_card", { { "card", "nope" }, { "value", "1" } },
          "Card 'nope' not found or is not a local push card" },
        { "clear_card_data", { { "card", "nope" } }, "Card 'nope' not found or is not a local push card" },
        { "update_card", { { "card", "x" }, { "notification", Json::object() } }, "Notification requires a 'title'" },
    };
    for (const auto &f : failures) {
        const Json failed = callResponse(f.tool, f.arguments);
        EXPECT_EQ(failed["result"]["isError"], true) << f.tool;
        const Json result = json::parse(failed["result"]["content"][0]["text"].get<std::string>());
        EXPECT_EQ(result["error"]["message"], f.message) << f.tool;
    }
}

// Seven cards are added in this order, and list_cards keeps that order, including the hidden card
// at index 3.
TEST_F(MCPTools, ListCardsSummarisesEveryCardByItsResult)
{
    const CardConfig one = addPushCard("One", "one");
    const CardConfig three = addPushCard("Three", "three");
    const CardConfig none = addPushCard("None", "none");
    CardConfig hidden = makeCard("Hidden", CardSource::pull(PullMode::script));
    hidden.hidden = true;
    add(*manager, hidden);
    const CardConfig agent = addPushCard("Agent", "ai-claude");
    const CardConfig failing = makeCard("Failing");
    add(*manager, failing);
    const CardConfig file = makeCard("File", CardSource::pull(PullMode::file));
    add(*manager, file);

    // One item is summarised as currentValue with no items key, while three items give an items
    // list of label and value pairs.
    manager->updateState(one.id, CardFetchResult::structured({ textItem("A", "1") }, 1));
    manager->updateState(
        three.id,
        CardFetchResult::structured({ textItem("A", "1"), textItem("B", "2"), textItem("C", "3") }, 3));
    // A structured result with no items still yields an empty items array, checked at index 2.
    manager->updateState(none.id, CardFetchResult::structured({}, 1));
    manager->updateState(hidden.id, CardFetchResult::simple("plain"));
    manager->updateState(failing.id, CardFetchResult::error("boom", CardErrorType::timeout));

    const Json cards = tool("list_cards")["cards"];
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(cards[0]["id"], one.id.toString());
    EXPECT_EQ(cards[0]["name"], "One");
    EXPECT_EQ(cards[0]["type"], "Push");
    EXPECT_EQ(cards[0]["identifier"], "one");
    EXPECT_EQ(cards[0]["currentValue"], "1");
    EXPECT_FALSE(cards[0].contains("items"));
    // lastUpdated is the live state's time in ISO 8601, produced by the same iso8601::format.
    EXPECT_EQ(cards[0]["lastUpdated"], iso8601::format(*stateOf(one).lastUpdated));

    EXPECT_FALSE(cards[1].contains("currentValue"));
    EXPECT_EQ(cards[1]["items"],
              (Json { { { "label", "A" }, { "value", "1" } },
                      { { "label", "B" }, { "value", "2" } },
                      { { "label", "C" }, { "value", "3" } } }));
    EXPECT_EQ(cards[2]["items"], Json::array());

    // A pull card reports its source kind as its type and has no identifier, since only push cards
    // carry one.
    EXPECT_EQ(cards[3]["type"], "Script");
    EXPECT_EQ(cards[3]["currentValue"], "plain");
    EXPECT_FALSE(cards[3].contains("identifier"));

    // The push card with identifier "ai-claude" is typed "AI Agent". It has had no update, so it
    // shows "awaiting data" and no lastUpdated.
    EXPECT_EQ(cards[4]["type"], "AI Agent");
    EXPECT_EQ(cards[4]["status"], "awaiting data");
    EXPECT_FALSE(cards[4].contains("lastUpdated"));

    // makeCard's default source is reported as "Remote API", with its error text carried over; the
    // file card is listed even though it has no state set.
    EXPECT_EQ(cards[5]["type"], "Remote API");
    EXPECT_EQ(cards[5]["error"], "boom");
    EXPECT_EQ(cards[6]["type"], "File Watch");
}

// A name matches in any case, but an identifier only matches exactly, so "build-id" below finds
// nothing.
TEST_F(MCPTools, ReadCardMatchesNameInAnyCaseAndIdentifierExactly)
{
    const CardConfig push = addPushCard("Build Status", "Build-Id");
    CardData gauge = textItem("Load", "x");
    gauge.setValue(CardValue::gauge(GaugeData { 0.5, 1.0, std::nullopt, std::nullopt }));
    gauge.icon = "cpu";
    gauge.color = "red";
    manager->updateState(push.id, CardFetchResult::structured({ gauge }, 2));

    for (const char *query : { "build status", "BUILD STATUS", "Build-Id" }) {
        SCOPED_TRACE(query);
        const Json detail = tool("read_card", { { "card", query } });
        EXPECT_EQ(detail["id"], push.id.toString());
        EXPECT_EQ(detail["columns"], 2);
        ASSERT_EQ(detail["items"].size(), 1u);
        const Json &item = detail["items"][0];
        EXPECT_EQ(item["label"], "Load");
        EXPECT_EQ(item["type"], "gauge");
        EXPECT_EQ(item["value"], displayText(gauge.value));
        EXPECT_EQ(item["icon"], "cpu");
        EXPECT_EQ(item["color"], "red");
        // Unset optional fields such as emoji are left out of an item rather than written as null.
        EXPECT_FALSE(item.contains("emoji"));
        EXPECT_EQ(detail["isLoading"], false);
        EXPECT_EQ(detail["isStale"], false);
    }
    EXPECT_EQ(tool("read_card", { { "card", "build-id" } }),
              MCPHandler::toolError("CARD_NOT_FOUND", "Card not found: build-id"));
}

TEST_F(MCPTools, ReadCardOfFailingHttpCardGivesErrorAndKind)
{
    const CardConfig http = makeCard("Weather");
    add(*manager, http);
    // Pending work is finished first, so the error set next is the state that read_card sees.
    work.finishAll();
    manager->updateState(http.id, CardFetchResult::error("timed out", CardErrorType::timeout));

    const Json detail = tool("read_card", { { "card", "weather" } });
    EXPECT_EQ(detail["type"], "Remote API");
    EXPECT_EQ(detail["error"], "timed out");
    EXPECT_EQ(detail["errorType"], "timeout");
    // isLoading is compared with the live state rather than a fixed value.
    EXPECT_EQ(detail["isLoading"], stateOf(http).isLoading);
    EXPECT_EQ(detail["isStale"], false);
    EXPECT_FALSE(detail.contains("identifier"));
}

TEST_F(MCPTools, ReadCardPrefersTheEarlierCardWhicheverTestMatched)
{
    // The first card's identifier and the second card's name are both "alpha"; the earlier card in
    // config order wins.
    const CardConfig first = addPushCard("zeta", "alpha");
    addPushCard("alpha", "other");
    EXPECT_EQ(tool("read_card", { { "card", "alpha" } })["id"], first.id.toString());
}

// On the worker's road the reading tools answer later, on this thread, exactly as in place;
// every other request is still answered at once.
TEST_F(MCPTools, ReadingToolsOnTheWorkerAnswerAsInPlace)
{
    const CardConfig three = addPushCard("Three", "three");
    manager->updateState(
        three.id,
        CardFetchResult::structured({ textItem("A/1", "1"), textItem("B", "\"2\"\t\\"), textItem("C", "ü 日本 \x01") }, 3));
    add(*manager, makeCard("Failing"));
    manager->updateState(manager->cardConfigs().back().id, CardFetchResult::error("boom", CardErrorType::timeout));
    addPushCard("Waiting", "waiting");

    // The id is spliced in raw, so a case can pass a number, a JSON string or null.
    const auto call = [](const std::string &name, const std::string &arguments, const std::string &id = "9") {
        return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/call","params":{"name":")" + name +
            R"(","arguments":)" + arguments + "}}";
    };
    struct Case
    {
        std::string body;
        bool later;
    };
    // Only list_cards, and read_card with a string card (even an unknown one), go to the worker.
    // Argument errors and tools/list are answered before handle returns.
    const Case cases[] = {
        { call("list_cards", "{}"), true },
        { call("list_cards", "{}", R"("a/\"text\":\"\"")"), true },
        { call("list_cards", "{}", "null"), true },
        { call("read_card", R"({"card":"THREE"})"), true },
        { call("read_card", R"({"card":"failing"})"), true },
        { call("read_card", R"({"card":"nowhere"})"), true },
        { call("read_card", "{}"), false },
        { call("read_card", R"({"card":7})"), false },
        { R"({"jsonrpc":"2.0","id":9,"method":"tools/list"})", false },
    };
    // Reference answers are taken before useWorker; "none" stands for a request that got no
    // answer.
    std::vector<std::string> inPlace;
    for (const Case &c : cases)
        inPlace.push_back(send(c.body).value_or("none"));

    handler->useWorker();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].body);
        std::optional<std::string> answer;
        bool onThisThread = true;
        handler->handle(cases[i].body, [&](std::string text) {
            onThisThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer = std::move(text);
        });
        // A delayed case must not have answered yet when handle returns; every case must
        // eventually answer, on the application thread, with the reference text.
        EXPECT_EQ(answer.has_value(), !cases[i].later);
        ASSERT_TRUE(test::waitUntil([&answer] { return answer.has_value(); }));
        EXPECT_TRUE(onThisThread);
        EXPECT_EQ(*answer, inPlace[i]);
    }
}

// Clients asking the same of cards that have not changed are answered from one layout, each
// with its own id around one shared text, held once in the bytes waiting to be sent; a card that
// changes makes the next ask a layout of its own.
TEST_F(MCPTools, EqualAsksOfUnchangedCardsShareOneLayout)
{
    const CardConfig card = addPushCard("Values", "values");
    manager->updateState(card.id,
                         CardFetchResult::structured(
                             { textItem("A", std::string(200000, 'a')), textItem("B/\"b\"", "b") }, 2));
    addPushCard("Waiting", "waiting");
    const auto call = [](const std::string &name, int id) {
        return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
            R"(,"method":"tools/call","params":{"name":")" + name + R"(","arguments":{"card":"values"}}})";
    };
    std::vector<std::string> inPlace;
    // Seventeen reference answers with ids 0 to 16 are taken in place before the runner is
    // replaced.
    for (int id = 0; id < 17; ++id)
        inPlace.push_back(*send(call("list_cards", id)));

    std::vector<std::function<void()>> layOuts; // run here, as the worker would
    // Tasks are collected instead of run, so the test decides when each layout happens.
    handler->setRunner([&layOuts](std::function<void()> task) { layOuts.push_back(std::move(task)); });
    std::vector<std::optional<MCPHandler::Answer>> answers(17);
    const auto ask = [&](int id, const std::string &name = "list_cards") {
        handler->answer(call(name, id),
                        [&answers, id](MCPHandler::Answer answer) { answers[id] = std::move(answer); });
    };
    // Sixteen equal asks must queue just one layout task: the later ones join the first.
    for (int id = 0; id < 16; ++id)
        ask(id);
    ASSERT_EQ(layOuts.size(), 1u);
    layOuts.front()();
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(answers.begin(), answers.begin() + 16,
                           [](const auto &a) { return a.has_value(); });
    }));
    // Piece 1 of each body is the shared text; the pieces around it carry each answer's own id.
    const ResponseBody::Shared text = answers[0]->body.pieces().at(1).shared;
    ASSERT_TRUE(text);
    for (int id = 0; id < 16; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(answers[id]->body.joined(), inPlace[id]);
        EXPECT_EQ(answers[id]->body.pieces().at(1).shared, text);
    }
    // The budget counts the shared text once, not sixteen times.
    EXPECT_EQ(handler->answerBudget().used(), text->size());

    // Asked again while the text is held: answered from it at once.
    ask(16);
    ASSERT_TRUE(answers[16].has_value());
    EXPECT_EQ(answers[16]->body.joined(), inPlace[16]);
    EXPECT_EQ(layOuts.size(), 1u);

    // read_card is a layout of its own; so is list_cards once a card changed, or once every
    // client has let its text go.
    const auto laidOutAgain = [&](int id, const std::string &name, std::size_t layOutsBefore) {
        answers[id].reset();
        ask(id, name);
        EXPECT_EQ(layOuts.size(), layOutsBefore + 1);
        if (layOuts.size() == layOutsBefore + 1)
            layOuts.back()();
        EXPECT_TRUE(test::waitUntil([&] { return answers[id].has_value(); }));
    };
    laidOutAgain(1, "read_card", 1);
    // Changing the card must stop the next list_cards from reusing the old text.
    manager->updateState(card.id, CardFetchResult::simple("changed"));
    laidOutAgain(2, "list_cards", 2);
    EXPECT_NE(answers[2]->body.pieces().at(1).shared, text);
    // Dropping every answer releases their hold on the text. The pointer kept in `text` still
    // holds it, which is why the budget is unchanged.
    answers.assign(17, std::nullopt);
    EXPECT_EQ(handler->answerBudget().used(), text->size()); // this test's own copy
    laidOutAgain(3, "list_cards", 3);
}

// The worker lays an answer out from the views of the cards taken when its layout began, while
// the cards go on changing here; ThreadSanitizer sees any read of the live cards from there.
TEST_F(MCPTools, CardsChangeWhileTheWorkerLaysOutTheirAnswers)
{
    std::vector<CardConfig> cards;
    for (int i = 0; i < 4; ++i)
        cards.push_back(addPushCard("Card " + std::to_string(i), "c" + std::to_string(i)));
    // Four cards of twenty 20000-character items each, about 1.6 million characters in all, make a
    // layout last long enough to overlap the changes below.
    const auto fill = [&] {
        for (const CardConfig &card : cards) {
            std::vector<CardData> items;
            for (int n = 0; n < 20; ++n)
                items.push_back(textItem("Item " + std::to_string(n), std::string(20000, char('a' + n))));
            manager->updateState(card.id, CardFetchResult::structured(std::move(items), 2));
        }
    };
    const std::string calls[] = {
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_cards"}})",
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_card","arguments":{"card":"c2"}}})",
    };
    for (const std::string &call : calls) {
        SCOPED_TRACE(call);
        fill();
        // With the runner cleared, send answers in place, giving the reference text for the state
        // fill just set.
        handler->setRunner({});
        const std::string inPlace = *send(call);
        handler->useWorker();
        std::optional<std::string> answer;
        handler->handle(call, [&answer](std::string text) { answer = std::move(text); });
        // Every card changes, one is added and one cleared, over and over, until it is answered.
        for (int round = 0; !answer; ++round) {
            ASSERT_LT(round, 100000);
            for (const CardConfig &card : cards)
                manager->updateState(card.id, CardFetchResult::simple("round " + std::to_string(round)));
            // Every fiftieth round also adds a card and clears card c2's data.
            if (round % 50 == 0) {
                addPushCard("Added " + std::to_string(round), "added-" + std::to_string(round));
                manager->clearCardData(cards[2].id);
            }
            QCoreApplication::processEvents();
        }
        // The worker's answer must match the state at the time of asking. EXPECT_TRUE with == is
        // used so a failure prints only the first 300 characters.
        EXPECT_TRUE(*answer == inPlace) << answer->substr(0, 300);
    }
}

TEST_F(MCPTools, CreateCardRefusesATakenIdentifierButNotATakenName)
{
    const Json created = tool("create_card", { { "name", "Deploy" }, { "identifier", "deploy" } });
    EXPECT_EQ(created["success"], true);
    EXPECT_EQ(created["message"], "Created card 'Deploy' with identifier 'deploy'");
    ASSERT_EQ(manager->cardConfigs().size(), 1u);
    const CardConfig &config = manager->cardConfigs()[0];
    EXPECT_EQ(created["id"], config.id.toString());
    // A created card is a push card with no url, a 60-second refresh, cloud sync on and no menu
    // bar default. It waits for its first push.
    EXPECT_EQ(config.source, CardSource::push("deploy"));
    EXPECT_EQ(config.url, "");
    EXPECT_EQ(config.refreshInterval, 60);
    EXPECT_TRUE(config.cloudSyncEnabled);
    EXPECT_FALSE(config.defaultMenuBar);
    EXPECT_TRUE(stateOf(config).result.isAwaitingPush());

    EXPECT_EQ(tool("create_card", { { "name", "Other" }, { "identifier", "deploy" } }),
              MCPHandler::toolError("CARD_EXISTS", "Card with identifier 'deploy' already exists"));
    // Reusing a name with a new identifier is accepted.
    EXPECT_EQ(tool("create_card", { { "name", "Deploy" }, { "identifier", "deploy-2" } })["success"], true);
    EXPECT_EQ(manager->cardConfigs().size(), 2u);
}

TEST_F(MCPTools, UpsertCardCreatesThenChangesOnlyWhatIsGiven)
{
    // With no name given, the name comes from the identifier: hyphens become spaces and each word
    // is capitalised with the rest in lower case.
    const Json created = tool("upsert_card", { { "identifier", "build-status" } });
    EXPECT_EQ(created["action"], "created");
    EXPECT_EQ(created["message"], "Created card 'Build Status' with identifier 'build-status'");
    ASSERT_EQ(manager->cardConfigs().size(), 1u);
    const CardConfig before = manager->cardConfigs()[0];
    EXPECT_EQ(before.name, "Build Status");

    // A push gives the card a live result, which an update must keep.
    manager->handlePush(PushData::fromJson(json::parse(R"({"card":"build-status","value":"green"})")), true);
    const Json updated =
        tool("upsert_card", { { "identifier", "build-status" }, { "defaultMenuBar", true } });
    EXPECT_EQ(updated["action"], "updated");
    EXPECT_EQ(updated["id"], before.id.toString());
    EXPECT_EQ(updated["message"], "Updated card 'Build Status' with identifier 'build-status'");
    CardConfig expected = before;
    expected.defaultMenuBar = true;
    // Only the field given changes; every other config field stays as it was.
    EXPECT_EQ(manager->cardConfigs(), std::vector<CardConfig> { expected });
    EXPECT_NE(stateOf(before).result.asStructured(), nullptr); // the live result stays

    // A text colour given as a number is ignored, leaving the field unset.
    tool("upsert_card",
         { { "identifier", "build-status" },
           { "name", "CI" },
           { "defaultMenuBarBackground", "#000" },
           { "defaultMenuBarTextColor", 5 } });
    EXPECT_EQ(manager->cardConfigs()[0].name, "CI");
    EXPECT_EQ(manager->cardConfigs()[0].defaultMenuBarBackground, "#000");
    EXPECT_FALSE(manager->cardConfigs()[0].defaultMenuBarTextColor.has_value());

    const Json named = tool("upsert_card", { { "identifier", "x--y" }, { "name", "Given" } });
    EXPECT_EQ(manager->cardConfigs()[1].name, "Given");
    // "mIxED-case--word" becomes "Mixed Case  Word": the double hyphen leaves two spaces.
    tool("upsert_card", { { "identifier", "mIxED-case--word" } });
    EXPECT_EQ(manager->cardConfigs()[2].name, "Mixed Case  Word");
}

// clear_card_data finds cards by exact identifier only, so the card's name fails and leaves its
// data in place.
TEST_F(MCPTools, ClearCardDataMatchesIdentifierOnly)
{
    const CardConfig card = addPushCard("Deploys", "deploys");
    manager->updateState(card.id, CardFetchResult::simple("3"));

    EXPECT_EQ(
        tool("clear_card_data", { { "card", "Deploys" } }),
        MCPHandler::toolError("CARD_NOT_FOUND", "Card 'Deploys' not found or is not a local push card"));
    EXPECT_FALSE(stateOf(card).result.isAwaitingPush());

    const Json cleared = tool("clear_card_data", { { "card", "deploys" } });
    EXPECT_EQ(cleared,
              (Json { { "message", "Cleared data for card 'deploys'. Card is now in awaiting state." },
                      { "success", true } }));
    EXPECT_TRUE(stateOf(card).result.isAwaitingPush());
}

} // namespace

namespace {
// A separate fixture holds the escaping test outside the anonymous namespace.
class MCPSolidus : public MCPFixture
{
};
} // namespace

TEST_F(MCPSolidus, EverySolidusIsWrittenEscaped)
{
    const std::string created = *send(
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card","arguments":{"name":"CI/CD","identifier":"ci/cd"}}})");
    // The first slash in the raw response must come straight after a backslash, and the second one
    // as well.
    EXPECT_EQ(created.find('/') , created.find("\\/") + 1) << created; // the first one is escaped
    EXPECT_EQ(created.find("/", created.find('/') + 1), created.find("\\/", created.find('/') + 1) + 1);
    // In the tool's text and again in the response that carries it.
    EXPECT_NE(created.find(R"(Created card 'CI\\\/CD' with identifier 'ci\\\/cd')"), std::string::npos)
        << created;
    const Json response = json::parse(created);
    const Json result = json::parse(response["result"]["content"][0]["text"].get<std::string>());
    // Once both layers are decoded, the message has plain slashes.
    EXPECT_EQ(result["message"], "Created card 'CI/CD' with identifier 'ci/cd'");

    // A method name echoed in an error message is escaped the same way.
    const std::string missing = *send(R"({"jsonrpc":"2.0","id":2,"method":"a/b"})");
    EXPECT_NE(missing.find(R"("message":"Method not found: a\/b")"), std::string::npos) << missing;
}
