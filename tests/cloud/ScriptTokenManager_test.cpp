#include "cloud/ScriptTokenManager.h"

#include "engine/CardManager.h"
#include "engine/CardPullEngine.h"
#include "engine/CardStateCache.h"
#include "engine/DefaultCards.h"
#include "engine/FileBookmarkManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFilePicker.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FixtureHTTPServer.h"
#include "fakes/TempHome.h"
#include "model/records/CardConfig.h"
#include "platform/WidgetReloader.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using test::waitUntil;

// The script token manager in front of a local stand-in for the cloud API, and a card store on
// the real pull engine, whose cards on "localhost" count as the cloud's card workers.
class ScriptTokenManagerTest : public ::testing::Test
{
protected:
    ScriptTokenManagerTest()
    {
        defaults.setBool(DefaultCards::kInstalledKey, true);
        CardPullEngine::Services services { .scheduler = scheduler,
                                            .clock = clock,
                                            .defaults = defaults,
                                            .session = session,
                                            .oauth2 = oauth2,
                                            .bookmarks = bookmarks,
                                            .scriptTokens = tokens };
        services.scriptsFolder = home.path() + "/scripts";
        services.samplesBaseURL = std::string();
        services.watchNetwork = false;
        engine = std::make_unique<CardPullEngine>(services);
        manager = std::make_unique<CardManager>(CardManager::Services {
            defaults, secrets, cache, snapshot, *engine, scheduler, clock, [] { return false; }, home.path() + "/config" });
        scheduler.advance(std::chrono::milliseconds(0));
    }

    CloudTokenManager::Result fetch()
    {
        std::optional<CloudTokenManager::Result> result;
        tokens.token(nullptr, [&](CloudTokenManager::Result r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(CloudTokenManager::Result {});
    }

    std::vector<FixtureRequest> tokenRequests() const
    {
        std::vector<FixtureRequest> out;
        for (const FixtureRequest &r : server.requests)
            if (r.path() == "/api/v1/script-tokens")
                out.push_back(r);
        return out;
    }

    const CardState &pulled(const CardConfig &card)
    {
        manager->addCard(card);
        EXPECT_TRUE(waitUntil([&] {
            const CardState *s = manager->state(card.id);
            return s && !s->isLoading && s->lastUpdated.has_value();
        }, std::chrono::seconds(10)));
        return *manager->state(card.id);
    }

    static CardConfig workerCard(const std::string &name, AuthType auth = AuthType::none)
    {
        CardConfig c;
        c.id = Uuid::random();
        c.name = name;
        c.url = "https://localhost/cards/" + name;
        c.source = CardSource::pull(PullMode::http);
        c.authType = auth;
        return c;
    }

    TempHome home;
    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    FakeScheduler scheduler;
    FakeClock clock;
    CardStateCache cache { scheduler, home.path() + "/data/state_cache.json" };
    FakeUserDefaults appGroup;
    WidgetReloader reloader;
    WidgetSnapshotWriter snapshot { &appGroup, reloader, scheduler };
    FixtureResponse reply = FixtureResponse::json(200, "{}");
    FixtureHTTPServer server { [this](const FixtureRequest &) { return reply; } };
    bool listening = server.start(); // before the token manager takes its address
    SecureURLSession session;
    OAuth2TokenManager oauth2 { session, secrets, clock };
    FakeFilePicker filePicker;
    FileBookmarkManager bookmarks { &filePicker };
    std::optional<std::string> account = std::string("account-token");
    ScriptTokenManager tokens { CloudTokenManager::Services { session, clock, [this] { return account; },
                                                              server.url("/api/v1") },
                                { "localhost" } };
    std::unique_ptr<CardPullEngine> engine;
    std::unique_ptr<CardManager> manager;
};

TEST_F(ScriptTokenManagerTest, AnEmptyAccountTokenSendsNothing)
{
    account = std::string();
    const CloudTokenManager::Result result = fetch();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CloudTokenError::Kind::notAuthenticated);
    EXPECT_EQ(result.error->description, "Not authenticated with Quillpane");

    const CardState &card = pulled(workerCard("worker"));
    EXPECT_EQ(card.result.toJson(), CardFetchResult::error("Quillpane script auth failed: Not authenticated with Quillpane",
                                                           CardErrorType::authenticationError)
                                        .toJson());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(ScriptTokenManagerTest, AsksTheScriptTokenEndpointAndNamesItsFailures)
{
    reply = FixtureResponse::json(500, R"({"message":"down"})");
    CloudTokenManager::Result result = fetch();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->description, "Script token request failed with status 500");
    reply = FixtureResponse::json(200, R"({"token":7,"expires_at":"2024-01-01T01:00:00.000Z"})");
    EXPECT_EQ(fetch().error->description, "Invalid response from script token endpoint");

    reply = FixtureResponse::json(201, R"({"token":"script-1","expires_at":"2024-01-01T01:00:00.000Z"})");
    EXPECT_EQ(fetch().token, "script-1");
    EXPECT_EQ(fetch().token, "script-1"); // from the cache
    const auto requests = tokenRequests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer account-token");
    EXPECT_EQ(requests[2].header("Accept"), "application/json");
    EXPECT_TRUE(requests[2].body.isEmpty());

    // A sign-out empties this cache.
    tokens.clearCache();
    account.reset();
    EXPECT_EQ(fetch().error->description, "Not authenticated with Quillpane");
}

TEST_F(ScriptTokenManagerTest, AWorkerCardWithItsOwnAuthenticationNeverAsks)
{
    for (const AuthType auth : { AuthType::basic, AuthType::bearer, AuthType::oauth2 }) {
        SCOPED_TRACE(static_cast<int>(auth));
        pulled(workerCard("own-" + std::to_string(static_cast<int>(auth)), auth));
    }
    EXPECT_TRUE(tokenRequests().empty());
    EXPECT_FALSE(tokens.takesScriptToken(QUrl("https://elsewhere.example/cards/x")));
    EXPECT_TRUE(tokens.takesScriptToken(QUrl("https://LOCALHOST:443/cards/x")));
}

} // namespace
} // namespace quillpane
