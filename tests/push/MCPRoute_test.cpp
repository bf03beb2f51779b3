#include "fakes/FakeScheduler.h"
#include "model/records/PushData.h"
#include "model/records/PushResponse.h"
#include "push/AnswerBudget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/HTTPPushRoutes.h"
#include "push/HTTPPushServer.h"
#include "push/MCPFixture.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"

#include "platform/RunLater.h"

#include <QScopeGuard>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace quillpane;
using test::LoopbackClient;

namespace {

class MCPRoute : public MCPFixture
{
protected:
    void SetUp() override
    {
        MCPFixture::SetUp();
        routes = std::make_unique<HTTPPushRoutes>(
            server, [] { return std::vector<std::string> {}; },
            AgentHookRoutes::Services { *target, claudeSessions, geminiSessions, clock });
        ASSERT_TRUE(server.start(nullptr));
        routes->setMCPHandler(handler.get());
    }

    // The whole raw answer.
    std::string request(const std::string &method, const std::string &path, const std::string &body = {},
                        const std::string &host = "127.0.0.1")
    {
        LoopbackClient client(server.port());
        std::string raw = method + " " + path + " HTTP/1.1\r\nhost: " + host + ":" +
            std::to_string(server.port()) +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
        client.send(raw);
        EXPECT_TRUE(client.waitClosed());
        return client.text();
    }

    HTTPPushServer server { 0 };
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    std::unique_ptr<HTTPPushRoutes> routes;
};

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(MCPRoute, AnswersJsonRpcOverPost)
{
    const std::string ok = request("POST", "/mcp", R"({"jsonrpc":"2.0","id":0,"method":"tools/list"})");
    EXPECT_EQ(ok.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << ok;
    EXPECT_TRUE(contains(ok, "Content-Type: application/json\r\n"));
    EXPECT_TRUE(contains(ok, R"("id":0)"));
    EXPECT_TRUE(contains(ok, "list_cards"));

    const std::string accepted =
        request("POST", "/mcp", R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(accepted.rfind("HTTP/1.1 202 ", 0), 0u) << accepted;
    EXPECT_TRUE(contains(accepted, "Content-Type: application/json\r\n"));
    EXPECT_TRUE(contains(accepted, "Content-Length: 0\r\n"));
    EXPECT_EQ(accepted.substr(accepted.size() - 4), "\r\n\r\n");
    const std::string cancelled = request(
        "POST", "/mcp", R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":0}})");
    EXPECT_EQ(cancelled.rfind("HTTP/1.1 202 ", 0), 0u) << cancelled;
    EXPECT_TRUE(contains(cancelled, "Content-Length: 0\r\n"));

    const std::string empty = request("POST", "/mcp");
    EXPECT_EQ(empty.rfind("HTTP/1.1 400 ", 0), 0u);
    EXPECT_TRUE(contains(empty, "Content-Type: application/json\r\n"));
    EXPECT_TRUE(
        contains(empty, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Empty request body"}})"));
}

TEST_F(MCPRoute, EventStreamRequestIsNotAllowedAndOtherPathsAreNotFound)
{
    const std::string get = request("GET", "/mcp");
    EXPECT_EQ(get.rfind("HTTP/1.1 405 ", 0), 0u) << get;
    EXPECT_TRUE(contains(get, "Content-Type: text/plain\r\n"));
    EXPECT_EQ(get.substr(get.size() - 18), "Method not allowed");

    for (const auto &[method, path] :
         std::vector<std::pair<std::string, std::string>> { { "POST", "/mcp/" },
                                                            { "POST", "/MCP" },
                                                            { "post", "/mcp" },
                                                            { "DELETE", "/mcp" } }) {
        SCOPED_TRACE(method + " " + path);
        const std::string answer = request(method, path, R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
        EXPECT_EQ(answer.rfind("HTTP/1.1 404 ", 0), 0u) << answer;
    }
}

TEST_F(MCPRoute, ForeignHostCannotReachTheEndpoint)
{
    const std::string answer =
        request("POST", "/mcp",
                R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card",)"
                R"("arguments":{"name":"x","identifier":"x"}}})",
                "evil.example");
    EXPECT_EQ(answer.rfind("HTTP/1.1 403 ", 0), 0u) << answer;
    EXPECT_TRUE(manager->cardConfigs().empty());
}

// A long id comes back whole through the server too, so that the client can match it.
TEST_F(MCPRoute, ALongIdComesBackWhole)
{
    const std::string id(70000, '7');
    const std::string answer = request("POST", "/mcp", R"({"jsonrpc":"2.0","method":"initialize","id":")" + id + R"("})");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    const Json body = json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    EXPECT_EQ(body["id"], id);
}

// The worker's road end to end: a large push is decoded there and answered from here.
TEST_F(MCPRoute, ALargePushDecodedByTheWorkerIsAnswered)
{
    routes->setPushOffer([](PushData &data, std::size_t) -> std::optional<PushResponse> {
        return PushResponse::success(data.card);
    });
    const std::string body = R"({"value":")" + std::string(PushBodyDecoder::kInPlaceBytes, 'x') + R"("})";
    EXPECT_TRUE(contains(request("POST", "/push/big", body), R"("card":"big")"));
}

// A large push is decoded off the server's thread: meanwhile /health and MCP on other
// connections are answered, and the push's own answer follows its decoding.
TEST_F(MCPRoute, OtherConnectionsAreAnsweredWhileALargePushIsDecoded)
{
    std::vector<std::function<void()>> decodes; // run here, as the worker would
    server.bodyDecoder().setRunner([&decodes](std::function<void()> work) { decodes.push_back(std::move(work)); });
    std::vector<std::string> offered;
    routes->setPushOffer([&offered](PushData &data, std::size_t) -> std::optional<PushResponse> {
        offered.push_back(data.card);
        return PushResponse::success(data.card);
    });
    const std::string filler(PushBodyDecoder::kInPlaceBytes, 'x');
    struct Case
    {
        std::string body;
        std::string status;
        std::string answer; // a part of it
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        { R"({"value":")" + filler + R"("})", "HTTP/1.1 200 OK\r\n", R"("card":"big")", { "big" } },
        { R"({"value":")" + filler + R"(")", "HTTP/1.1 400 ", "Invalid JSON", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        decodes.clear();
        offered.clear();
        LoopbackClient push(server.port());
        push.send("POST /push/big HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
        ASSERT_TRUE(test::waitUntil([&decodes] { return decodes.size() == 1; }));

        EXPECT_EQ(request("GET", "/health").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_TRUE(contains(request("POST", "/mcp", R"({"jsonrpc":"2.0","id":3,"method":"ping"})"), R"("id":3)"));
        EXPECT_TRUE(push.received.isEmpty());
        EXPECT_TRUE(offered.empty());

        decodes.front()();
        ASSERT_TRUE(push.waitClosed());
        EXPECT_EQ(push.text().rfind(c.status, 0), 0u) << push.text().substr(0, 200);
        EXPECT_TRUE(contains(push.text(), c.answer)) << push.text().substr(0, 200);
        EXPECT_EQ(offered, c.offered);
    }
    offered.clear();
    // A small push is decoded in place, as before.
    EXPECT_TRUE(contains(request("POST", "/push/small", R"({"value":1})"), R"("card":"small")"));
    EXPECT_EQ(decodes.size(), 1u);
    EXPECT_EQ(offered, std::vector<std::string> { "small" });
}

// A client that shuts down its sending side after the request still reads the answer, on
// every road: decoded in place or by the worker, settled at once or on the card store.
TEST_F(MCPRoute, HalfClosingClientsAreAnswered)
{
    QObject cardStore; // stands for the card store's thread: work there runs later
    routes->setCardStoreRunner([&cardStore](std::function<void()> work) { runLater(&cardStore, std::move(work)); });
    routes->setOnDataReceived([](const PushData &data) {
        return PushResponse::failure("Card '" + data.card + "' not found. Create it in Quillpane first.");
    });
    routes->setPushOffer([](PushData &data, std::size_t) -> std::optional<PushResponse> {
        if (data.card == "big")
            return PushResponse::success(data.card);
        return std::nullopt;
    });
    const auto push = [](std::size_t bytes) {
        return R"({"value":")" + std::string(bytes - 13, 'x') + R"("})";
    };
    struct Case
    {
        std::string path;
        std::string body;
        std::string status;
    };
    const Case cases[] = {
        { "/push/big", push(200 * 1000), "HTTP/1.1 200 OK" },
        { "/push/big", push(300 * 1000), "HTTP/1.1 200 OK" },
        { "/push/big", push(1200 * 1000), "HTTP/1.1 200 OK" },
        { "/push/unknown", push(200), "HTTP/1.1 404 Not Found" },
        { "/push/unknown", push(300 * 1000), "HTTP/1.1 404 Not Found" },
        { "/mcp", R"({"jsonrpc":"2.0","id":7,"method":"ping"})", "HTTP/1.1 200 OK" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.body.size()));
        LoopbackClient client(server.port());
        client.send("POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                    "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
        ::shutdown(static_cast<int>(client.socket->socketDescriptor()), SHUT_WR);
        ASSERT_TRUE(client.waitClosed());
        EXPECT_EQ(client.text().substr(0, client.text().find("\r\n")), c.status);
    }
}

// An answer carrying every card's values is laid out off this thread, from the cards as they
// were when asked: meanwhile /health and MCP on other connections are answered, and the
// answer is the same, byte for byte, as the one laid out in place.
TEST_F(MCPRoute, OtherClientsAreAnsweredWhileEveryCardsValuesAreLaidOut)
{
    const std::string big(512 * 1024, 'v');
    std::vector<CardConfig> cards;
    for (int i = 0; i < 3; ++i) {
        cards.push_back(addPushCard("Card " + std::to_string(i), "c" + std::to_string(i)));
        std::vector<CardData> items;
        for (const char *title : { "A/1", "B \"2\"" }) {
            CardData item;
            item.id = title;
            item.title = title;
            item.setValue(CardValue::text(big + title));
            items.push_back(std::move(item));
        }
        manager->updateState(cards.back().id, CardFetchResult::structured(std::move(items), 2));
    }
    const std::string listCards =
        R"({"jsonrpc":"2.0","id":"all","method":"tools/call","params":{"name":"list_cards"}})";
    const std::string readCard =
        R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"read_card","arguments":{"card":"c1"}}})";
    const std::string inPlaceList = request("POST", "/mcp", listCards);
    const std::string inPlaceRead = request("POST", "/mcp", readCard);
    ASSERT_GT(inPlaceList.size(), 3 * 1024 * 1024u);

    const CardFetchResult kept = manager->state(cards[1].id)->result;
    std::vector<std::function<void()>> layOuts; // run here, as the worker would
    handler->setRunner([&layOuts](std::function<void()> task) { layOuts.push_back(std::move(task)); });
    for (const auto &[body, inPlace] : { std::pair { listCards, inPlaceList }, std::pair { readCard, inPlaceRead } }) {
        SCOPED_TRACE(body);
        layOuts.clear();
        LoopbackClient asking(server.port());
        asking.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        ASSERT_TRUE(test::waitUntil([&layOuts] { return layOuts.size() == 1; }));

        EXPECT_EQ(request("GET", "/health").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_TRUE(contains(request("POST", "/mcp", R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})"),
                             R"("id":3)"));
        // What changes after the question is not in its answer.
        manager->updateState(cards[1].id, CardFetchResult::simple("changed"));
        test::settle();
        EXPECT_TRUE(asking.received.isEmpty());

        layOuts.front()();
        ASSERT_TRUE(asking.waitClosed());
        EXPECT_TRUE(asking.text() == inPlace) << asking.text().substr(0, 300);
        manager->updateState(cards[1].id, kept); // the fake clock stands still: as it was
    }
}

// A client that asks and then reads nothing: a small receive window, so that most of a large
// answer stays with the server.
struct SilentClient
{
    int fd = -1;

    SilentClient(std::uint16_t port, const std::string &body)
    {
        fd = test::connectLoopback(port, 4096);
        EXPECT_GE(fd, 0);
        const std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
    }
    ~SilentClient() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
    // Its answer has begun to arrive.
    bool answered() const
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll(&p, 1, 0) == 1;
    }
};

// Clients that ask for every card's values and read nothing hold one laid-out copy between
// them while the cards stay the same. Once the copies waiting to be sent leave no room, a
// request for another waits, unlaid, and is told to come back later when it has waited the
// request's time; room made by clients that go lets the next one be laid out (once for all
// that asked the same meanwhile), and a client that takes nothing within the request time-out
// is closed, giving its copy back.
TEST_F(MCPRoute, AnswersWaitingToBeSentAreBoundedAndShared)
{
    std::vector<CardConfig> cards;
    for (int i = 0; i < 2; ++i) {
        cards.push_back(addPushCard("Card " + std::to_string(i), "c" + std::to_string(i)));
        std::vector<CardData> items;
        for (int n = 0; n < 3; ++n) {
            CardData item;
            item.id = item.title = "Item " + std::to_string(n);
            item.setValue(CardValue::text(std::string(1200 * 1000, char('a' + n))));
            items.push_back(std::move(item));
        }
        manager->updateState(cards.back().id, CardFetchResult::structured(std::move(items), 1));
    }
    const auto listCards = [](int id) {
        return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
            R"(,"method":"tools/call","params":{"name":"list_cards"}})";
    };
    std::vector<std::function<void()>> layOuts; // run here, as the worker would
    handler->setRunner([&layOuts](std::function<void()> task) { layOuts.push_back(std::move(task)); });
    FakeScheduler scheduler;
    handler->setRoomWait(&scheduler, HTTPPushServer::kDefaultRequestTimeout);
    const auto unhook =
        qScopeGuard([this] { handler->setRoomWait(nullptr, {}); }); // the scheduler goes first
    AnswerBudget &budget = handler->answerBudget();
    budget.setLimit(10 * 1000 * 1000); // room for one list of about 7 MB, not for two

    SilentClient first(server.port(), listCards(1));
    ASSERT_TRUE(test::waitUntil([&layOuts] { return layOuts.size() == 1; }));
    layOuts.back()();
    ASSERT_TRUE(test::waitUntil([&first] { return first.answered(); }));
    const std::size_t copy = budget.used();
    EXPECT_GT(copy, 7 * 1000 * 1000u);
    SilentClient second(server.port(), listCards(2));
    ASSERT_TRUE(test::waitUntil([&second] { return second.answered(); }));
    EXPECT_EQ(layOuts.size(), 1u);
    EXPECT_EQ(budget.used(), copy);

    // Another list, once a card changed: no room while the first two hold theirs.
    manager->updateState(cards[0].id, CardFetchResult::simple("changed"));
    LoopbackClient refused(server.port());
    refused.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                 "\r\nContent-Length: " + std::to_string(listCards(3).size()) + "\r\n\r\n" + listCards(3));
    ASSERT_TRUE(test::waitUntil([&scheduler] { return scheduler.pendingCount() == 1; }));
    scheduler.advance(HTTPPushServer::kDefaultRequestTimeout);
    ASSERT_TRUE(refused.waitClosed());
    EXPECT_EQ(refused.text().rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << refused.text();
    EXPECT_TRUE(contains(refused.text(), "\r\nRetry-After: 1\r\n"));
    const Json busy = json::parse(refused.text().substr(refused.text().find("\r\n\r\n") + 4));
    EXPECT_EQ(busy["id"], 3);
    EXPECT_EQ(busy["error"]["message"], "Server busy");
    EXPECT_EQ(layOuts.size(), 1u);

    // Two more wait, for the same list, while the cards change again; the silent clients go,
    // and one list is laid out, of the cards as they are then, for both.
    std::vector<std::unique_ptr<LoopbackClient>> waiting;
    for (int id : { 4, 5 }) {
        waiting.push_back(std::make_unique<LoopbackClient>(server.port()));
        waiting.back()->send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nContent-Length: " + std::to_string(listCards(id).size()) + "\r\n\r\n" +
                             listCards(id));
        ASSERT_TRUE(
            test::waitUntil([&scheduler, id] { return scheduler.pendingCount() == std::size_t(id - 3); }));
        manager->updateState(cards[1].id, CardFetchResult::simple("changed again"));
    }
    first.close();
    second.close();
    ASSERT_TRUE(test::waitUntil([&layOuts] { return layOuts.size() == 2; }));
    EXPECT_EQ(scheduler.pendingCount(), 0u); // no longer waiting for room
    layOuts.back()();
    for (const auto &client : waiting) {
        ASSERT_TRUE(client->waitClosed());
        EXPECT_EQ(client->text().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_TRUE(contains(client->text(), "changed again"));
    }
    EXPECT_EQ(layOuts.size(), 2u);
    EXPECT_TRUE(test::waitUntil([&budget] { return budget.used() == 0; }));

    // A client that takes nothing of its answer for the request time-out is closed.
    server.setRequestTimeout(std::chrono::milliseconds(100));
    SilentClient silent(server.port(), listCards(6));
    ASSERT_TRUE(test::waitUntil([&layOuts] { return layOuts.size() == 3; }));
    layOuts.back()();
    ASSERT_TRUE(test::waitUntil([&silent] { return silent.answered(); }));
    EXPECT_TRUE(test::waitUntil([&] { return server.connectionCount() == 0 && budget.used() == 0; }));
}

} // namespace

