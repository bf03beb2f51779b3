/*
 * Tests the script token manager in front of a local token endpoint and in front of the real pull
 * engine. fetch() turns the manager's callback-style token() call into a blocking result.
 * tokenRequests() filters the fixture server's log down to the script-token path. pulled() adds a
 * card through the fixture's manager and waits until the engine has settled it. Every reply comes
 * from the tokenReply member, so a test can change it between fetches. The fixture points the
 * engine's script token source at the manager under test, so a worker card on localhost makes the
 * engine ask that manager before pulling.
 */
#include "cloud/ScriptTokenManager.h"

#include "engine/PullEngineFixture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using test::waitUntil;

// The script token manager in front of a local stand-in for the cloud API, and a card store on
// the real pull engine, whose cards on "localhost" count as the cloud's card workers.
class ScriptTokenManagerTest : public PullEngineFixture
{
protected:
    ScriptTokenManagerTest()
    {
        // The lambda reads tokenReply when each request arrives, not when it is built, so
        // reassigning the member later changes what the endpoint answers.
        reply = [this](const FixtureRequest &) { return tokenReply; };
        scriptTokenSource = &tokens;
        makeManager();
    }
    // The engine asks the token manager, which goes before the fixture's members.
    ~ScriptTokenManagerTest() override
    {
        manager.reset();
        engine.reset();
    }

    CloudTokenManager::Result fetch()
    {
        std::optional<CloudTokenManager::Result> result;
        // The callback may run on a later turn of the loop, so the wait below pumps until it has
        // set result. On a timeout, the wait's EXPECT fails and a default Result is returned
        // instead of throwing.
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
        EXPECT_TRUE(settled(card.id));
        return state(card.id);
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

    FixtureResponse tokenReply = FixtureResponse::json(200, "{}");
    // The account lambda returns this on every call. Tests set it empty or reset it to reach the
    // not-authenticated paths.
    std::optional<std::string> account = std::string("account-token");
    ScriptTokenManager tokens { CloudTokenManager::Services { session, clock, [this] { return account; },
                                                              server.url("/api/v1") },
                                { "localhost" } };
};

TEST_F(ScriptTokenManagerTest, AnEmptyAccountTokenSendsNothing)
{
    // An empty string counts as not authenticated, just like an absent one. The card's error wraps
    // that same description, and no request reaches the server at all.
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
    tokenReply = FixtureResponse::json(500, R"({"message":"down"})");
    CloudTokenManager::Result result = fetch();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->description, "Script token request failed with status 500");
    // A numeric token field makes the reply invalid even though the status is 200.
    tokenReply = FixtureResponse::json(200, R"({"token":7,"expires_at":"2024-01-01T01:00:00.000Z"})");
    EXPECT_EQ(fetch().error->description, "Invalid response from script token endpoint");

    // 201 counts as success too. The next fetch is served from the cache, so only three requests
    // reach the server: the 500, the invalid reply and this one.
    tokenReply = FixtureResponse::json(201, R"({"token":"script-1","expires_at":"2024-01-01T01:00:00.000Z"})");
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
    // With the cache cleared and no account token, the earlier script-1 is not handed out again.
    EXPECT_EQ(fetch().error->description, "Not authenticated with Quillpane");
}

TEST_F(ScriptTokenManagerTest, AWorkerCardWithItsOwnAuthenticationNeverAsks)
{
    // A localhost card with basic, bearer or OAuth2 auth keeps its own credentials, so the engine
    // never calls the token endpoint for it.
    for (const AuthType auth : { AuthType::basic, AuthType::bearer, AuthType::oauth2 }) {
        SCOPED_TRACE(static_cast<int>(auth));
        pulled(workerCard("own-" + std::to_string(static_cast<int>(auth)), auth));
    }
    EXPECT_TRUE(tokenRequests().empty());
    EXPECT_FALSE(tokens.takesScriptToken(QUrl("https://elsewhere.example/cards/x")));
    // The host comparison ignores case and the explicit default HTTPS port.
    EXPECT_TRUE(tokens.takesScriptToken(QUrl("https://LOCALHOST:443/cards/x")));
}

} // namespace
} // namespace quillpane
