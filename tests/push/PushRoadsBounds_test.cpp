// Every road a push can take into a card (HTTP, the WebSocket, MCP, the Unix socket, the drop
// folder, the cloud's realtime rows and remote notifications) meets the same bounds on what a
// card keeps: the same push over each road leaves the card with the same bounded content.
#include "cloud/RemotePushManager.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "cloud/realtime/RealtimeChangeEvent.h"
#include "engine/SettingsKeys.h"
#include "model/Json.h"
#include "model/PushBounds.h"
#include "platform/PushNotificationPoster.h"
#include "platform/linux/UnavailableRemotePushRegistrar.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"
#include "push/PushRoadsFixture.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QWebSocket>

#include <functional>

namespace quillpane {
namespace {

// Twenty items of eight actions each (160, four times what a card keeps) and a list of more
// rows than a value keeps; small enough for every road, the Unix socket's request cap too.
Json itemsPastTheBounds()
{
    Json actions = Json::array();
    for (int a = 0; a < 8; ++a)
        actions.push_back({ { "id", "a" + std::to_string(a) }, { "label", "Go" }, { "exec", { { "type", "http" } } } });
    Json items = Json::array();
    for (int i = 0; i < 20; ++i)
        items.push_back({ { "type", "text" }, { "value", "v" + std::to_string(i) }, { "actions", actions } });
    Json rows = Json::array();
    for (std::size_t r = 0; r < pushbounds::kMaxElements + 200; ++r)
        rows.push_back({ { "text", "r" } });
    items.push_back({ { "type", "list" }, { "value", rows } });
    return items;
}

class PushRoads : public PushRoadsFixture
{
protected:
    void SetUp() override
    {
        manager = makeManager();
        target = std::make_unique<CardManagerPushTarget>(*manager);
        card.cloudSyncEnabled = true; // the realtime rows reach only such cards
        add(*manager, card);
    }

    // The card's items once a push has landed (empty when none did within the wait).
    const std::vector<CardData> *landed()
    {
        test::waitUntil([&] { return manager->state(card.id)->result.asStructured() != nullptr; });
        const auto *result = manager->state(card.id)->result.asStructured();
        return result ? &result->items : nullptr;
    }

    void expectBounded()
    {
        const std::vector<CardData> *items = landed();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), 21u);
        std::size_t actions = 0;
        for (const CardData &item : *items)
            actions += item.actions ? item.actions->size() : 0;
        EXPECT_EQ(actions, CardAction::kMaxPerCard);
        EXPECT_EQ(items->back().value.get<CardValueType::list>().size(), pushbounds::kMaxElements);
    }

    // What the server answers `body` pushed as one WebSocket message ("" when none came).
    std::string webSocketAnswer(const std::string &body)
    {
        QWebSocket client;
        bool open = false;
        std::string reply;
        QObject::connect(&client, &QWebSocket::connected, [&] { open = true; });
        QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString &m) { reply = m.toStdString(); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        if (!test::waitUntil([&] { return open; }))
            return {};
        Json message = json::parse(body);
        message["action"] = "push";
        client.sendTextMessage(QString::fromStdString(json::dump(message)));
        test::waitUntil([&] { return !reply.empty(); });
        return reply;
    }

    // What the Unix socket answers `body` (cut short when no whole answer came).
    std::string unixSocketAnswer(const std::string &body)
    {
        QLocalSocket client;
        client.connectToServer(QString::fromStdString(socketPath()));
        if (!client.waitForConnected(5000))
            return {};
        client.write(body.data(), static_cast<qint64>(body.size()));
        std::string reply;
        test::waitUntil([&] {
            reply += client.readAll().toStdString();
            return reply.find('}') != std::string::npos;
        });
        return reply;
    }

    // A local push server with every road open.
    std::unique_ptr<LocalPushServer> startServer() { return PushRoadsFixture::startServer(*target); }

    const std::string push = json::dump(Json { { "card", "big" }, { "items", itemsPastTheBounds() } });
    CardConfig card = makeCard("Big", CardSource::push("big"));
    std::unique_ptr<CardManager> manager;
    std::unique_ptr<CardManagerPushTarget> target;
};

TEST_F(PushRoads, Http)
{
    auto server = startServer();
    test::LoopbackClient client(port);
    client.send("POST /push HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Length: " + std::to_string(push.size()) +
                "\r\n\r\n" + push);
    ASSERT_TRUE(test::waitUntil([&] { return client.text().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_NE(client.text().find("\"ok\""), std::string::npos) << client.text();
    expectBounded();
}

TEST_F(PushRoads, WebSocket)
{
    auto server = startServer();
    QWebSocket client;
    bool open = false;
    QObject::connect(&client, &QWebSocket::connected, [&] { open = true; });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    ASSERT_TRUE(test::waitUntil([&] { return open; }));
    Json message = json::parse(push);
    message["action"] = "push";
    client.sendTextMessage(QString::fromStdString(json::dump(message)));
    expectBounded();
}

TEST_F(PushRoads, Mcp)
{
    MCPHandler handler(*target, nullptr);
    Json request = { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "tools/call" } };
    request["params"] = { { "name", "update_card" },
                          { "arguments", { { "card", "big" }, { "items", itemsPastTheBounds() } } } };
    handler.handle(json::dump(request), [](std::string) { });
    expectBounded();
}

TEST_F(PushRoads, UnixSocket)
{
    auto server = startServer();
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(socketPath()));
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(push.data(), static_cast<qint64>(push.size()));
    expectBounded();
}

TEST_F(PushRoads, DropFolder)
{
    auto server = startServer();
    QFile file(QString::fromStdString(dropFolder() + "/big.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json::dump(Json { { "items", itemsPastTheBounds() } }).c_str());
    file.close();
    expectBounded();
}

TEST_F(PushRoads, CloudRealtimeRow)
{
    NoPoster poster;
    SupabaseRealtimeManager realtime(*target, poster);
    RealtimeChangeEvent event;
    event.type = RealtimeChangeEvent::Type::insert;
    event.record = { { "card_id", "big" }, { "payload", { { "items", itemsPastTheBounds() } } } };
    testing::internal::CaptureStdout();
    realtime.handleCardDataChange(event);
    testing::internal::GetCapturedStdout();
    expectBounded();
}

TEST_F(PushRoads, RemoteNotification)
{
    UnavailableRemotePushRegistrar registrar;
    RemotePushManager remote(defaults, secrets, *target, registrar);
    testing::internal::CaptureStdout();
    remote.handleRemoteNotification({ { "type", "metric_update" }, { "card", "big" }, { "items", itemsPastTheBounds() } });
    testing::internal::GetCapturedStdout();
    expectBounded();
}

// A push over the size read whole, of more items than a card keeps, whose last item has no
// type: every road refuses it, as it did before items past the bound were left out unread.
class PushRoadsFault : public PushRoads
{
protected:
    static Json faultyItems()
    {
        Json items = Json::array();
        for (std::size_t i = 0; i <= pushbounds::kMaxItems; ++i)
            items.push_back({ { "type", "number" }, { "value", static_cast<int>(i) } });
        items.back().erase("type");
        return items;
    }
    const std::string faulty = json::dump(Json { { "card", "big" }, { "items", faultyItems() } });

    // Nothing landed: the card still awaits its first push.
    void expectUntouched() { EXPECT_FALSE(manager->state(card.id)->result.asStructured()); }
};

TEST_F(PushRoadsFault, HttpAnswers400NamingTheItem)
{
    auto server = startServer();
    test::LoopbackClient client(port);
    client.send("POST /push HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                "\r\nContent-Length: " + std::to_string(faulty.size()) + "\r\n\r\n" + faulty);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.text().rfind("HTTP/1.1 400", 0), 0u) << client.text();
    EXPECT_NE(client.text().find("items[1000].type"), std::string::npos) << client.text();
    expectUntouched();
}

TEST_F(PushRoadsFault, UnixSocketAnswersAnError)
{
    auto server = startServer();
    ASSERT_LT(faulty.size(), 65536u);
    const std::string reply = unixSocketAnswer(faulty);
    ASSERT_NE(reply.find('}'), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"error\""), std::string::npos) << reply;
    EXPECT_NE(reply.find("items[1000].type"), std::string::npos) << reply;
    expectUntouched();
}

TEST_F(PushRoadsFault, WebSocketAnswersAnError)
{
    auto server = startServer();
    const std::string reply = webSocketAnswer(faulty);
    ASSERT_FALSE(reply.empty());
    EXPECT_NE(reply.find("\"error\""), std::string::npos) << reply;
    expectUntouched();
}

TEST_F(PushRoadsFault, McpAnswersAToolError)
{
    MCPHandler handler(*target, nullptr);
    Json items = faultyItems();
    items.back() = { { "title", "no value" } }; // MCP gives a type, never a value
    Json request = { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "tools/call" } };
    request["params"] = { { "name", "update_card" }, { "arguments", { { "card", "big" }, { "items", items } } } };
    std::string reply;
    handler.handle(json::dump(request), [&reply](std::string text) { reply = std::move(text); });
    EXPECT_NE(reply.find("VALIDATION_ERROR"), std::string::npos) << reply;
    expectUntouched();

    // An item without a type is one MCP takes, past the bound too.
    request["params"]["arguments"]["items"] = faultyItems();
    handler.handle(json::dump(request), [&reply](std::string text) { reply = std::move(text); });
    EXPECT_NE(reply.find("successfully"), std::string::npos) << reply;
    const std::vector<CardData> *kept = landed();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), pushbounds::kMaxItems);
}

// A push past the bounds is taken ("ok"), and every road that answers says in the answer's
// message what the card did not keep.
class PushRoadsNote : public PushRoads
{
protected:
    // `count` items; with `long`, the first has a title past the text bound and the second is
    // a picture past its own.
    static Json items(std::size_t count, bool longTexts)
    {
        Json out = Json::array();
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({ { "type", "number" }, { "value", static_cast<int>(i) } });
        if (longTexts) {
            out[0]["title"] = std::string(pushbounds::kMaxTextBytes + 1, 't');
            out[1] = { { "type", "image" },
                       { "value", "data:image/png;base64," + std::string(pushbounds::kMaxPictureBytes, 'A') } };
        }
        return out;
    }
    const std::string large = json::dump(Json { { "card", "big" }, { "items", items(20000, true) } });
    static constexpr const char *kLargeNote =
        "kept the first 1,000 of 20,000 items; cut 1 text to 64 KiB; cut 1 picture to 2 MiB (it no longer shows)";

    static void expectTaken(const std::string &reply, const std::string &note)
    {
        const Json answer = json::parse(reply);
        EXPECT_EQ(answer.value("status", ""), "ok") << reply;
        EXPECT_EQ(answer.value("card", ""), "big") << reply;
        EXPECT_EQ(answer.value("message", ""), note) << reply;
    }
};

TEST_F(PushRoadsNote, Http)
{
    auto server = startServer();
    test::LoopbackClient client(port);
    client.send("POST /push HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                "\r\nContent-Length: " + std::to_string(large.size()) + "\r\n\r\n" + large);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.text().rfind("HTTP/1.1 200", 0), 0u) << client.text().substr(0, 200);
    expectTaken(client.text().substr(client.text().find("\r\n\r\n") + 4), kLargeNote);
    ASSERT_TRUE(landed());
    EXPECT_EQ(landed()->size(), pushbounds::kMaxItems);
}

TEST_F(PushRoadsNote, WebSocket)
{
    auto server = startServer();
    const std::string reply = webSocketAnswer(large);
    ASSERT_FALSE(reply.empty());
    expectTaken(reply, kLargeNote);
}

TEST_F(PushRoadsNote, Mcp)
{
    MCPHandler handler(*target, nullptr);
    Json request = { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "tools/call" } };
    request["params"] = { { "name", "update_card" },
                          { "arguments", { { "card", "big" }, { "items", items(20000, true) } } } };
    std::string reply;
    handler.handle(json::dump(request), [&reply](std::string text) { reply = std::move(text); });
    const Json result = json::parse(json::parse(reply)["result"]["content"][0]["text"].get<std::string>());
    EXPECT_EQ(result.value("message", ""), std::string("Updated card 'big' successfully; ") + kLargeNote);
}

TEST_F(PushRoadsNote, UnixSocket)
{
    auto server = startServer();
    // The socket takes 64 KiB: room for more items than a card keeps, not for a long text.
    const std::string push = json::dump(Json { { "card", "big" }, { "items", items(1500, false) } });
    ASSERT_LT(push.size(), 65536u);
    const std::string reply = unixSocketAnswer(push);
    ASSERT_NE(reply.find('}'), std::string::npos) << reply;
    expectTaken(reply, "kept the first 1,000 of 1,500 items");
}

} // namespace
} // namespace quillpane
