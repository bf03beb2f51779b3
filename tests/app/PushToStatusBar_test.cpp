// A push over the loopback HTTP server reaches the tray tooltip through the real card engine.

#include "app/MenuBarSelection.h"
#include "app/StatusBarManager.h"
#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "fakes/FakeUpdateChecker.h"
#include "platform/AppNotificationCenter.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"
#include "support/EventLoop.h"

namespace quillpane {
namespace {

// Sends one request and returns the whole raw answer once the server closes the connection.
std::string exchange(std::uint16_t port, const std::string &method, const std::string &path,
                     const std::string &body = {})
{
    // The request is written by hand as raw HTTP/1.1 text, so the test sees exactly what the
    // server answers, status line included.
    test::LoopbackClient client(port);
    std::string raw = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // Content-Type and Content-Length go out only with a body; a GET such as /health carries just
    // the request line and Host.
    if (!body.empty())
        raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    raw += "\r\n" + body;
    client.send(raw);
    // EXPECT rather than ASSERT: a connection that never closes is reported, and whatever text did
    // arrive is still returned for the caller's own checks.
    EXPECT_TRUE(client.waitClosed());
    return client.text();
}

// The fixture joins one real card manager to both ends: the push server writes into it through a
// CardManagerPushTarget and the StatusBarManager reads from it, so a push travels HTTP, target,
// cards, tooltip.
class PushToStatusBarTest : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
        statusBar = std::make_unique<StatusBarManager>(
            StatusBarManager::Services { *cards, *settings, updater, notifications });

        // A push-sourced card with id cpu gives /push/cpu a destination; a push to an id with no
        // such card is answered 404, as the second test shows.
        CardConfig card = makeCard("CPU", CardSource::push("cpu"));
        add(*cards, card);

        pushDefaults.setBool("localPushServerEnabled", true);
        pushDefaults.setInteger("localPushHttpPort", port);
        pushDefaults.setBool("localPushFileWatcherEnabled", false);
        pushDefaults.setString("localPushUnixSocketPath", home.path().toStdString() + "/run/q.sock");
        target = std::make_unique<CardManagerPushTarget>(*cards);
        server = std::make_unique<LocalPushServer>(LocalPushServer::Services {
            pushDefaults, *target, nullptr, claudeSessions, geminiSessions, clock });
        server->start();
        ASSERT_TRUE(server->isRunning());
    }
    void TearDown() override
    {
        if (server)
            server->stop();
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    FakeUpdateChecker updater;
    AppNotificationCenter notifications;
    std::unique_ptr<StatusBarManager> statusBar;
    FakeUserDefaults pushDefaults;
    std::unique_ptr<CardManagerPushTarget> target;
    ClaudeCodeSessionStore claudeSessions;
    GeminiSessionStore geminiSessions;
    // Chosen when the fixture is built, before SetUp runs, so SetUp can write it into the push
    // defaults.
    std::uint16_t port = test::freePort();
    std::unique_ptr<LocalPushServer> server;
};

TEST_F(PushToStatusBarTest, PushedMenuBarItemShowsInTheToolTip)
{
    EXPECT_NE(exchange(port, "GET", "/health").find(R"({"status":"ok"})"), std::string::npos);
    // Checked before the push, so the later wait proves that the push, not an earlier state, put
    // 42% there.
    EXPECT_EQ(statusBar->toolTipText().toStdString().find("42%"), std::string::npos);

    const std::string answer =
        exchange(port, "POST", "/push/cpu",
                 R"({"items":[{"title":"CPU","type":"text","value":"42%","menuBar":true}]})");
    // rfind with start 0 is a prefix test: it yields 0 only when the answer begins with that
    // status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;

    // The value reaches the tooltip asynchronously, so the test polls instead of reading once.
    EXPECT_TRUE(test::waitUntil([&] { return statusBar->toolTipText().contains("42%"); }))
        << statusBar->toolTipText().toStdString();
    const MenuBarSelection selection = MenuBarSelection::select(cards->cardStates());
    ASSERT_EQ(selection.items.size(), 1u);
    EXPECT_EQ(selection.items[0].value, "42%");
}

// The HTTP thread decides from its copy of the push cards; that copy follows every change.
TEST_F(PushToStatusBarTest, PushesFollowCardsAddedAndDeleted)
{
    const std::string push = R"({"value":1})";
    CardConfig memory = makeCard("Memory", CardSource::push("mem"));
    add(*cards, memory);
    EXPECT_EQ(exchange(port, "POST", "/push/mem", push).rfind("HTTP/1.1 200", 0), 0u);
    // Waits until the push is stored as a structured result, so the delete below follows a push
    // that surely landed.
    ASSERT_TRUE(test::waitUntil([&] {
        const CardState *state = cards->state(memory.id);
        return state && state->result.asStructured();
    }));

    cards->deleteCard(memory);
    // After the delete the server's copy no longer has mem, so the same push that succeeded before
    // is now refused.
    const std::string answer = exchange(port, "POST", "/push/mem", push);
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
    EXPECT_NE(answer.find("Card 'mem' not found"), std::string::npos) << answer;
}

} // namespace
} // namespace quillpane
