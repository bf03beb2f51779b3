// A push past what its card may keep is refused on every road, each in its own way (HTTP 413
// with a JSON message, a WebSocket error message, an MCP tool error, a log line for the Unix
// socket, the drop folder and the cloud's roads), and the card keeps what it showed before.
#include "cloud/RemotePushManager.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "cloud/realtime/RealtimeChangeEvent.h"
#include "engine/SettingsKeys.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "platform/PushNotificationPoster.h"
#include "platform/linux/UnavailableRemotePushRegistrar.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"
#include "push/MCPHandler.h"
#include "push/PushRoadsFixture.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QLocalSocket>
#include <QWebSocket>

namespace quillpane {
namespace {

// Every refusal message starts with this text; the tests check it as a prefix with rfind(..., 0)
// == 0, or anywhere in a reply or log with find.
const char *const kRefused = "Push refused: card 'big' would keep";

// The card store, counting the pushes that reach it.
class CountingTarget : public CardManagerPushTarget
{
public:
    using CardManagerPushTarget::CardManagerPushTarget;
    // Counts every push that reaches the store, refused ones too, and then hands it on unchanged,
    // so the drop-folder test has something to wait on when no answer comes back.
    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override
    {
        ++handled;
        return CardManagerPushTarget::handlePush(data, suppressCloudForward);
    }
    int handled = 0;
};

// Each test sends the same push, one text of 3,000 bytes, to card "big" over one road and then
// checks the refusal in that road's own form.
class PushBudgetRoads : public PushRoadsFixture
{
protected:
    void SetUp() override
    {
        // A limit of 2,000 bytes leaves room for the short "before" push but not for the
        // 3,000-byte text in largeItems.
        maxCardBytes = 2000;
        manager = makeManager();
        target = std::make_unique<CountingTarget>(*manager);
        card.cloudSyncEnabled = true; // the realtime rows reach only such cards
        add(*manager, card);
        // The opening push must be taken (it returns no message), so the card has content that a
        // later refusal must leave in place.
        ASSERT_EQ(manager->handlePush(PushData::fromJson(json::parse(
                                          R"({"card":"big","items":[{"type":"text","value":"before"}]})")),
                                      false),
                  std::nullopt);
    }

    // Items that keep more than the card may: one text of 3,000 bytes.
    static Json largeItems() { return Json::array({ { { "type", "text" }, { "value", std::string(3000, 'x') } } }); }

    // The card still shows what it had; a refused push leaves no trace.
    void expectUnchanged()
    {
        // Lets queued work run first, so a push applied late would still show up in the checks
        // below.
        test::settle();
        const auto *structured = manager->state(card.id)->result.asStructured();
        ASSERT_TRUE(structured);
        ASSERT_EQ(structured->items.size(), 1u);
        EXPECT_EQ(structured->items[0].value.get<CardValueType::text>(), "before");
        // The refused 3,000 bytes were never counted against the card's budget.
        EXPECT_LT(manager->budget().total(), maxCardBytes);
    }

    std::unique_ptr<LocalPushServer> startServer() { return PushRoadsFixture::startServer(*target); }

    // One body is shared by the HTTP, WebSocket and Unix-socket tests, so every road carries the
    // same bytes.
    const std::string push = json::dump(Json { { "card", "big" }, { "items", largeItems() } });
    CardConfig card = makeCard("Big", CardSource::push("big"));
    std::unique_ptr<CardManager> manager;
    std::unique_ptr<CountingTarget> target;
};

TEST_F(PushBudgetRoads, HttpAnswers413WithTheReason)
{
    auto server = startServer();
    // The card is named once in the JSON and once in the path; both forms must be refused the same
    // way.
    for (const std::string path : { "/push", "/push/big" }) {
        test::LoopbackClient client(port);
        client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\nContent-Length: " + std::to_string(push.size()) + "\r\n\r\n" + push);
        // "timestamp" appears only in the JSON body, so seeing it means the whole answer has
        // arrived before it is parsed.
        ASSERT_TRUE(test::waitUntil([&] { return client.text().find("\"timestamp\"") != std::string::npos; }));
        const std::string answer = client.text();
        EXPECT_EQ(answer.rfind("HTTP/1.1 413 Content Too Large\r\n", 0), 0u) << answer;
        // The JSON body starts just after the blank line that ends the headers.
        const Json body = json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
        EXPECT_EQ(body["status"], "error");
        EXPECT_EQ(body["message"].get<std::string>().rfind(kRefused, 0), 0u) << body.dump();
    }
    expectUnchanged();
    // A refused push does not count as received.
    EXPECT_EQ(server->totalPushesReceived(), 0);
}

TEST_F(PushBudgetRoads, WebSocketAnswersAnErrorMessage)
{
    auto server = startServer();
    QWebSocket client;
    std::string reply;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString &text) { reply = text.toStdString(); });
    bool open = false;
    QObject::connect(&client, &QWebSocket::connected, [&] { open = true; });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    ASSERT_TRUE(test::waitUntil([&] { return open; }));
    Json message = json::parse(push);
    // The WebSocket road reads the push from the same JSON, with an "action" field added.
    message["action"] = "push";
    client.sendTextMessage(QString::fromStdString(json::dump(message)));
    ASSERT_TRUE(test::waitUntil([&] { return !reply.empty(); }));
    const Json answer = json::parse(reply);
    EXPECT_EQ(answer["status"], "error");
    EXPECT_EQ(answer["message"].get<std::string>().rfind(kRefused, 0), 0u) << reply;
    expectUnchanged();
}

TEST_F(PushBudgetRoads, McpAnswersAToolError)
{
    MCPHandler handler(*target, nullptr);
    Json request = { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "tools/call" } };
    request["params"] = { { "name", "update_card" }, { "arguments", { { "card", "big" }, { "items", largeItems() } } } };
    std::string response;
    handler.handle(json::dump(request), [&](std::string r) { response = std::move(r); });
    ASSERT_TRUE(test::waitUntil([&] { return !response.empty(); }));
    // The tool error sits two levels deep: result.content[0].text is itself a JSON string holding
    // an "error" object.
    const Json result = json::parse(response)["result"];
    EXPECT_EQ(result["isError"], true) << response;
    const Json error = json::parse(result["content"][0]["text"].get<std::string>())["error"];
    EXPECT_EQ(error["code"], "PUSH_TOO_LARGE");
    EXPECT_EQ(error["message"].get<std::string>().rfind(kRefused, 0), 0u) << response;
    expectUnchanged();
}

TEST_F(PushBudgetRoads, UnixSocketAnswersAndLogs)
{
    auto server = startServer();
    // Capture starts before connecting, so the log line written while the push is handled is
    // caught.
    testing::internal::CaptureStdout();
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(socketPath()));
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(push.data(), static_cast<qint64>(push.size()));
    QByteArray reply;
    QObject::connect(&client, &QLocalSocket::readyRead, [&] { reply += client.readAll(); });
    const bool answered = test::waitUntil([&] { return reply.contains("timestamp"); });
    // The capture is ended before the ASSERT below, because a failing ASSERT returns early and
    // would otherwise leave stdout captured.
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);
    EXPECT_NE(reply.toStdString().find(kRefused), std::string::npos) << reply.toStdString();
    EXPECT_NE(log.find(std::string("UnixSocket: ") + kRefused), std::string::npos) << log;
    expectUnchanged();
}

TEST_F(PushBudgetRoads, DropFolderLogs)
{
    auto server = startServer();
    testing::internal::CaptureStdout();
    // The file name gives the card, so the JSON written carries only the items.
    QFile file(home.path() + "/drop/big.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json::dump(Json { { "items", largeItems() } }).c_str());
    file.close();
    // The drop folder gives no answer, so the test waits until the store has seen the push and
    // then reads the log.
    const bool handled = test::waitUntil([&] { return target->handled > 0; });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(handled);
    EXPECT_NE(log.find(std::string("FileWatcher: Push failed for big: ") + kRefused), std::string::npos) << log;
    expectUnchanged();
}

TEST_F(PushBudgetRoads, CloudRoadsLog)
{
    NoPoster poster;
    SupabaseRealtimeManager realtime(*target, poster);
    RealtimeChangeEvent event;
    event.type = RealtimeChangeEvent::Type::insert;
    // The row names the card through card_id and carries the items under payload, the way this
    // road delivers them.
    event.record = { { "card_id", "big" }, { "payload", { { "items", largeItems() } } } };
    UnavailableRemotePushRegistrar registrar;
    RemotePushManager remote(defaults, secrets, *target, registrar);

    testing::internal::CaptureStdout();
    // Both cloud roads run under one capture; each must log the refusal with its own prefix.
    realtime.handleCardDataChange(event);
    remote.handleRemoteNotification({ { "type", "metric_update" }, { "card", "big" }, { "items", largeItems() } });
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(std::string("SupabaseRealtime: ") + kRefused), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("RemotePush: ") + kRefused), std::string::npos) << log;
    // The card is checked once, after both cloud roads, so neither of them may have changed it.
    expectUnchanged();
}

} // namespace
} // namespace quillpane
