// The cloud forward end to end inside one process: the real card store, settings and cloud
// client, a signed-in account, and a local server standing in for the cloud API.

#include "cloud/APIClient.h"
#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using test::waitUntil;

class CloudForward : public CardManagerFixture
{
protected:
    // The server is started in a member initializer, which runs before SetUp, so SetUp only has to
    // check the result.
    void SetUp() override { ASSERT_TRUE(listening); }

    // Parses the raw body bytes of a recorded request as JSON, using the byte count rather than a
    // terminating zero.
    static Json bodyOf(const FixtureRequest &request)
    {
        return json::parse(std::string_view(request.body.constData(), request.body.size()));
    }

    // Every request gets an empty 204, so any forwarded push succeeds without a reply body to
    // read.
    FixtureHTTPServer server { [](const FixtureRequest &) { return FixtureResponse::text(204, ""); } };
    bool listening = server.start(); // before the client takes its address
    SecureURLSession session { APIClient::sessionOptions() };
    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    // Settings ask the client whether the session holds, and the client reads settings' token.
    std::unique_ptr<SettingsManager> settings;
    // The token callback returns nothing until makeSettings has filled settings, and the second
    // callback relies on settings being set. The members are initialized in declaration order, so
    // the server address is ready before the client is built.
    APIClient client { APIClient::Services {
        session, server.url("/api/v1"),
        [this]() -> std::optional<std::string> { return settings ? settings->apiToken() : std::nullopt; },
        [this] { settings->clearSession(); }, [] {} } };

    // Settings take the client, and the client reads its token back from settings, so a test has
    // to assign the result to settings before anything is sent.
    std::unique_ptr<SettingsManager> makeSettings()
    {
        return std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, client });
    }
};

TEST_F(CloudForward, ALocalPushReachesTheLinkedCloudCardAndACloudPushDoesNot)
{
    settings = makeSettings();
    // Saving a token is what makes isLoggedIn true, and the manager's login check below reads that
    // state through the account pointer.
    settings->saveAPIToken(std::string("account-token"));
    ASSERT_TRUE(settings->isLoggedIn());
    SettingsManager *account = settings.get();
    auto manager = std::make_unique<CardManager>(CardManager::Services {
        defaults, secrets, cache, snapshot, work, scheduler, clock, [] { return true; }, home.path() + "/config",
        &client, [account] { return account->isLoggedIn(); } });
    CardConfig card = makeCard("Build", CardSource::push("build"));
    // The remote id contains a slash; it is sent percent-encoded as %2F in the request target
    // checked below.
    card.remoteCardId = "build/main";
    add(*manager, card);

    const PushData local = PushData::fromJson(json::parse(R"({"card":"build","columns":2,"items":[
        {"title":"Passed","value":41,"type":"number"},{"title":"Failed","value":"none","type":"text"}]})"));
    const PushData fromCloud = PushData::fromJson(json::parse(R"({"card":"build","value":"from the cloud"})"));
    // Stdout is captured so the test can find the forward's log line and show that the token never
    // shows up in it.
    testing::internal::CaptureStdout();
    manager->handlePush(local, false);
    // Waits until exactly one request has arrived.
    const bool arrived = waitUntil([&] { return server.requests.size() == 1; });
    // From the realtime channel: shown here, never sent back.
    manager->handlePush(fromCloud, true);
    // The predicate is never true, so this just runs the event loop for 200 ms, giving a wrongly
    // forwarded cloud push time to show up as a second request.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    const std::string log = testing::internal::GetCapturedStdout();
    // The captured log is printed when the forward never arrived, to help diagnose the failure.
    ASSERT_TRUE(arrived) << log;

    ASSERT_EQ(server.requests.size(), 1);
    const FixtureRequest &request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v1/cards/build%2Fmain/data");
    EXPECT_EQ(request.header("Authorization"), "Bearer account-token");
    const Json body = bodyOf(request);
    EXPECT_EQ(body["columns"], 2);
    ASSERT_EQ(body["items"].size(), 2);
    EXPECT_EQ(body["items"][0]["title"], "Passed");
    EXPECT_EQ(body["items"][1]["title"], "Failed");
    EXPECT_NE(log.find("CloudSync: Pushed 'build' to remote card build/main"), std::string::npos) << log;
    EXPECT_EQ(log.find("account-token"), std::string::npos) << "the token is never logged";
    // The local push had two items and the cloud push only a value, which the card shows as one
    // item. So one item means the later cloud push was applied over the local one.
    ASSERT_TRUE(manager->state(card.id)->result.asStructured());
    EXPECT_EQ(manager->state(card.id)->result.asStructured()->items.size(), 1U) << "the cloud's push is shown";
}

} // namespace
} // namespace quillpane
