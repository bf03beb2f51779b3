/*
 * Tests the MCP JSON-RPC endpoint through the fixture's handler. Each test sends raw request text
 * with send or rpc and checks either the reply text or its parsed JSON. The cases cover rejected
 * requests and their error codes, id echoing, messages that get no reply, the initialize result,
 * and the shape and order of the tool catalogue. The tool and callResponse helpers reach
 * tools/call, and manager shows what a call changed in the card store.
 */
#include "model/PushBounds.h"
#include "push/MCPFixture.h"

using namespace quillpane;

namespace {

// One rejected body and the error expected back. The message is checked only by prefix, so detail
// after it, such as a parse position, may vary.
struct RpcErrorCase
{
    const char *name;
    std::string body;
    int code;
    std::string messagePrefix;
    Json id; // null when the request's id could not be read
};

class MCPEndpoint : public MCPFixture
{
};

TEST_F(MCPEndpoint, RejectedRequestsGiveTheirJsonRpcErrors)
{
    // Every malformed body, parse failures included, is expected to give -32600. The id is echoed
    // when it can be read and is null otherwise, as with an object id. The version is checked
    // before the method is looked up, so "nope" still gets the version error.
    const std::vector<RpcErrorCase> cases = {
        { "not json", "hello", -32600, "Invalid JSON: parse error at line 1", nullptr },
        { "batch", R"([{"jsonrpc":"2.0","id":1,"method":"initialize"}])", -32600, "Invalid JSON: ", nullptr },
        { "no method", R"({"jsonrpc":"2.0","id":1})", -32600, "Invalid JSON: ", Json(1) },
        { "method not text", R"({"jsonrpc":"2.0","id":"m","method":5})", -32600, "Invalid JSON: ", Json("m") },
        { "params array", R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":[]})", -32600,
          "Invalid JSON: ", Json(9) },
        { "unreadable id", R"({"jsonrpc":"2.0","id":{"a":1},"params":[]})", -32600, "Invalid JSON: ", nullptr },
        { "invalid utf-8", "{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}", -32600, "Invalid encoding", nullptr },
        { "version 1.0", R"({"jsonrpc":"1.0","id":1,"method":"initialize"})", -32600,
          "Only JSON-RPC 2.0 supported", Json(1) },
        { "version checked before method", R"({"jsonrpc":"2","id":"a","method":"nope"})", -32600,
          "Only JSON-RPC 2.0 supported", Json("a") },
        { "case-sensitive method", R"({"jsonrpc":"2.0","id":4,"method":"Initialize"})", -32601,
          "Method not found: Initialize", Json(4) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json response = rpc(c.body);
        EXPECT_EQ(response["jsonrpc"], "2.0");
        EXPECT_FALSE(response.contains("result"));
        EXPECT_EQ(response["error"]["code"], c.code);
        const std::string message = response["error"]["message"];
        // rfind from position 0 returns 0 only when the message starts with the prefix.
        EXPECT_EQ(message.rfind(c.messagePrefix, 0), 0u) << message;
        // Exactly two members, so the error carries no data member.
        EXPECT_EQ(response["error"].size(), 2u); // code and message only
        ASSERT_TRUE(response.contains("id"));
        EXPECT_EQ(response["id"], c.id);
    }
}

TEST_F(MCPEndpoint, EchoesEveryIdUnchanged)
{
    // Each id is parsed for the comparison, so "1.5" is expected back as a number and "\"abc\"" as
    // a string.
    for (const char *id : { "0", "7", "\"abc\"", "-1", "1.5" }) {
        SCOPED_TRACE(id);
        const Json response = rpc(std::string(R"({"jsonrpc":"2.0","method":"initialize","id":)") + id + "}");
        EXPECT_EQ(response["id"], json::parse(id));
    }
    // A null id is still a request, answered with a null id.
    const Json response = rpc(R"({"jsonrpc":"2.0","method":"initialize","id":null})");
    EXPECT_TRUE(response["id"].is_null());
    EXPECT_TRUE(response.contains("result"));
}

// Only what becomes a card's value is bounded: the id, the method and a card's name of a
// request read past the bounds come back as they were sent.
TEST_F(MCPEndpoint, LongIdsMethodsAndNamesAreNeverCut)
{
    // This is longer than pushbounds::kMaxTextBytes, which the check on the card's value relies
    // on, and it ends in a non-ASCII character.
    const std::string longText = std::string(70000, 'i') + "/\u00e9";
    Json request = { { "jsonrpc", "2.0" }, { "id", longText }, { "method", "initialize" } };
    EXPECT_EQ(rpc(json::dump(request))["id"], longText);

    request["method"] = "m" + longText;
    const Json unknown = rpc(json::dump(request));
    EXPECT_EQ(unknown["id"], longText);
    EXPECT_EQ(unknown["error"]["message"], "Method not found: m" + longText);

    request["method"] = "tools/call";
    request["params"] = { { "name", "create_card" }, { "arguments", { { "name", longText }, { "identifier", "long" } } } };
    EXPECT_EQ(rpc(json::dump(request))["id"], longText);
    // back() is the card this call just created.
    EXPECT_EQ(manager->cardConfigs().back().name, longText);

    // The card's value is cut as a card keeps it.
    request["params"] = { { "name", "update_card" }, { "arguments", { { "card", "long" }, { "value", longText } } } };
    EXPECT_EQ(rpc(json::dump(request))["id"], longText);
    const Json read = tool("read_card", { { "card", "long" } });
    // The value is cut to exactly the bound, no shorter.
    EXPECT_EQ(read["items"][0]["value"].get<std::string>().size(), pushbounds::kMaxTextBytes);
}

TEST_F(MCPEndpoint, PingGetsAnEmptyResult)
{
    // The reply is compared as text, so the compact form and the key order jsonrpc, id, result are
    // fixed.
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":3,"method":"ping"})"), R"({"jsonrpc":"2.0","id":3,"result":{}})");
}

// Notifications and the client's own responses are never answered: the route sends 202.
TEST_F(MCPEndpoint, NotificationsAndClientResponsesGetNoReply)
{
    // Bodies without an id are notifications, even for initialize and tools/call. Bodies carrying
    // result or error are the client's own responses.
    for (const char *body : {
             R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})",
             R"({"jsonrpc":"2.0","method":"notifications/roots/list_changed"})",
             R"({"jsonrpc":"2.0","method":"initialize"})",
             R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"create_card","arguments":{"name":"N","identifier":"n"}}})",
             R"({"jsonrpc":"2.0","id":"s1","result":{}})",
             R"({"jsonrpc":"2.0","id":"s2","error":{"code":-1,"message":"no"}})",
         }) {
        EXPECT_EQ(send(body), std::string()) << body;
    }
    // The id-less create_card call made no card.
    EXPECT_TRUE(manager->cardConfigs().empty()); // a notification runs nothing
}

TEST_F(MCPEndpoint, InitializeAnnouncesProtocolServerAndTools)
{
    const std::string text =
        *send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})");
    EXPECT_NE(text.find(R"("capabilities":{"tools":{}})"), std::string::npos) << text;
    const Json result = json::parse(text)["result"];
    // The server answers with its own version whatever the client asked for, here "1999-01-01".
    EXPECT_EQ(result["protocolVersion"], "2025-11-25");
    EXPECT_EQ(result["serverInfo"], (Json { { "name", "Quillpane" }, { "version", "1.0" } }));
    // Only protocolVersion, serverInfo and capabilities are present.
    EXPECT_EQ(result.size(), 3u);
}

TEST_F(MCPEndpoint, InitializedNotificationGetsEmptyText)
{
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), std::string());
    // Even with an id, this method gets empty text.
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":9,"method":"notifications/initialized"})"), std::string());
}

TEST_F(MCPEndpoint, ToolsListGivesTheWholeCatalogueInOrder)
{
    // The cursor is ignored: the whole catalogue comes back, with no nextCursor.
    const std::string text =
        *send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"cursor":"x"}})");
    // The official client needs an empty object here, never null or an array.
    EXPECT_NE(text.find(R"("properties":{})"), std::string::npos);
    const Json response = json::parse(text);
    EXPECT_FALSE(response["result"].contains("nextCursor"));
    const Json &tools = response["result"]["tools"];
    std::vector<std::string> names;
    for (const Json &tool : tools) {
        names.push_back(tool["name"]);
        // Each tool has exactly three members, one of them inputSchema.
        EXPECT_EQ(tool.size(), 3u);
        EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool["name"];
        EXPECT_TRUE(tool["inputSchema"]["properties"].is_object());
    }
    EXPECT_EQ(names,
              (std::vector<std::string> { "list_cards", "read_card", "update_card", "create_card",
                                          "clear_card_data", "upsert_card" }));

    const Json &list = tools[0]["inputSchema"];
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list["properties"], Json::object());
    EXPECT_EQ(tools[3]["inputSchema"]["required"], (Json { "name", "identifier" }));

    const Json &update = tools[2]["inputSchema"];
    // update_card takes thirteen properties, of which only card is required.
    EXPECT_EQ(update["properties"].size(), 13u);
    EXPECT_EQ(update["required"], Json { "card" });
    const Json &itemValue = update["properties"]["items"]["items"]["properties"]["value"];
    // With no type given, an item value may be any JSON kind.
    EXPECT_FALSE(itemValue.contains("type"));
    EXPECT_EQ(itemValue["description"],
              "Value to display - can be string, number, or object for complex types like gauge, timer, "
              "statusGroup, log");
    const Json &options =
        update["properties"]["actions"]["items"]["properties"]["inputs"]["items"]["properties"]["options"];
    // An option is either a plain string or an object requiring label and value.
    EXPECT_EQ(options["items"]["oneOf"][0], (Json { { "type", "string" } }));
    EXPECT_EQ(options["items"]["oneOf"][1]["required"], (Json { "label", "value" }));
}

TEST_F(MCPEndpoint, CatalogueIsBuiltOnce)
{
    // Two calls give the same address, so one catalogue object is kept and reused.
    EXPECT_EQ(&MCPHandler::toolCatalogue(), &MCPHandler::toolCatalogue());
    EXPECT_EQ(MCPHandler::toolCatalogue().size(), 6u);
}

} // namespace
