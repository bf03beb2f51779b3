#include "push/MCPFixture.h"

using namespace quillpane;

namespace {

struct RpcErrorCase
{
    const char *name;
    std::string body;
    int code;
    std::string messagePrefix;
    std::optional<Json> id; // nullopt: the response has no "id"
};

class MCPEndpoint : public MCPFixture
{
};

TEST_F(MCPEndpoint, RejectedRequestsGiveTheirJsonRpcErrors)
{
    const std::vector<RpcErrorCase> cases = {
        { "not json", "hello", -32600, "Invalid JSON: ", std::nullopt },
        { "batch", R"([{"jsonrpc":"2.0","id":1,"method":"initialize"}])", -32600,
          "Invalid JSON: ", std::nullopt },
        { "no method", R"({"jsonrpc":"2.0","id":1})", -32600, "Invalid JSON: ", std::nullopt },
        { "method not text", R"({"jsonrpc":"2.0","id":1,"method":5})", -32600,
          "Invalid JSON: ", std::nullopt },
        { "params array", R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":[]})", -32600,
          "Invalid JSON: ", std::nullopt },
        { "invalid utf-8", "{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}", -32600, "Invalid encoding",
          std::nullopt },
        { "version 1.0", R"({"jsonrpc":"1.0","id":1,"method":"initialize"})", -32600,
          "Only JSON-RPC 2.0 supported", Json(1) },
        { "version checked before method", R"({"jsonrpc":"2","id":"a","method":"nope"})", -32600,
          "Only JSON-RPC 2.0 supported", Json("a") },
        { "ping", R"({"jsonrpc":"2.0","id":3,"method":"ping"})", -32601, "Method not found: ping", Json(3) },
        { "case-sensitive method", R"({"jsonrpc":"2.0","id":4,"method":"Initialize"})", -32601,
          "Method not found: Initialize", Json(4) },
        { "other notification", R"({"jsonrpc":"2.0","method":"notifications/cancelled"})", -32601,
          "Method not found: notifications/cancelled", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json response = rpc(c.body);
        EXPECT_EQ(response["jsonrpc"], "2.0");
        EXPECT_FALSE(response.contains("result"));
        EXPECT_EQ(response["error"]["code"], c.code);
        const std::string message = response["error"]["message"];
        EXPECT_EQ(message.rfind(c.messagePrefix, 0), 0u) << message;
        EXPECT_EQ(response["error"].size(), 2u); // code and message only
        if (c.id)
            EXPECT_EQ(response["id"], *c.id);
        else
            EXPECT_FALSE(response.contains("id"));
    }
}

TEST_F(MCPEndpoint, EchoesEveryIdUnchanged)
{
    for (const char *id : { "0", "7", "\"abc\"", "-1", "1.5" }) {
        SCOPED_TRACE(id);
        const Json response = rpc(std::string(R"({"jsonrpc":"2.0","method":"initialize","id":)") + id + "}");
        EXPECT_EQ(response["id"], json::parse(id));
    }
    for (const char *body : { R"({"jsonrpc":"2.0","method":"initialize","id":null})",
                              R"({"jsonrpc":"2.0","method":"initialize"})" }) {
        const Json response = rpc(body);
        EXPECT_FALSE(response.contains("id"));
        EXPECT_TRUE(response.contains("result"));
    }
}

TEST_F(MCPEndpoint, InitializeAnnouncesProtocolServerAndTools)
{
    const std::string text =
        *send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})");
    EXPECT_NE(text.find(R"("capabilities":{"tools":{}})"), std::string::npos) << text;
    const Json result = json::parse(text)["result"];
    EXPECT_EQ(result["protocolVersion"], "2025-11-25");
    EXPECT_EQ(result["serverInfo"], (Json { { "name", "Quillpane" }, { "version", "1.0" } }));
    EXPECT_EQ(result.size(), 3u);
}

TEST_F(MCPEndpoint, InitializedNotificationGetsEmptyText)
{
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), std::string());
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":9,"method":"notifications/initialized"})"), std::string());
}

TEST_F(MCPEndpoint, ToolsListGivesTheWholeCatalogueInOrder)
{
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
    EXPECT_EQ(update["properties"].size(), 13u);
    EXPECT_EQ(update["required"], Json { "card" });
    const Json &itemValue = update["properties"]["items"]["items"]["properties"]["value"];
    EXPECT_FALSE(itemValue.contains("type"));
    EXPECT_EQ(itemValue["description"],
              "Value to display - can be string, number, or object for complex types like gauge, timer, "
              "statusGroup, log");
    const Json &options =
        update["properties"]["actions"]["items"]["properties"]["inputs"]["items"]["properties"]["options"];
    EXPECT_EQ(options["items"]["oneOf"][0], (Json { { "type", "string" } }));
    EXPECT_EQ(options["items"]["oneOf"][1]["required"], (Json { "label", "value" }));
}

TEST_F(MCPEndpoint, CatalogueIsBuiltOnce)
{
    EXPECT_EQ(&MCPHandler::toolCatalogue(), &MCPHandler::toolCatalogue());
    EXPECT_EQ(MCPHandler::toolCatalogue().size(), 6u);
}

} // namespace
