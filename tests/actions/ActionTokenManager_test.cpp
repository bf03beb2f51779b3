/*
 * Tests the action-token manager against a local fixture server and a fake clock. Each test sets
 * the server's canned `reply` and asks for a token through `await`, which spins the event loop
 * until the callback fires. It then checks the result, the manager's cache and the requests the
 * server recorded. The server handler can also reset the account token and clear a manager's cache
 * while a request is in flight, which models a sign-out racing a fetch. Cases run in a loop share
 * one manager, so they clear its cache and the recorded requests before each pass.
 */
#include "actions/ActionTokenManager.h"
#include "cloud/ScriptTokenManager.h"

#include "fakes/FakeClock.h"
#include "fakes/FixtureHTTPServer.h"
#include "model/Iso8601.h"
#include "sources/SecureURLSession.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

class ActionTokenManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        manager = std::make_unique<ActionTokenManager>(services());
    }

    // Calls token(), which may answer from the cache, or fetchToken() when `fetch` is set, then
    // waits on the event loop until the callback stores a result. If the wait times out the test
    // is marked failed and an empty Result is returned, so later assertions fail instead of
    // throwing on an empty optional.
    CloudTokenManager::Result await(CloudTokenManager &tokens, bool fetch = false)
    {
        std::optional<CloudTokenManager::Result> out;
        auto done = [&](CloudTokenManager::Result result) { out = std::move(result); };
        if (fetch)
            tokens.fetchToken(nullptr, done);
        else
            tokens.token(nullptr, done);
        EXPECT_TRUE(test::waitUntil([&] { return out.has_value(); }));
        return out.value_or(CloudTokenManager::Result {});
    }
    CloudTokenManager::Result token() { return await(*manager); }

    // A reply whose token expires `ahead` after the fake clock's now, with a fraction.
    FixtureResponse tokenReply(std::chrono::seconds ahead, const char *token = "act-1", int status = 200)
    {
        const std::string expiry = iso8601::format(clock.now() + ahead);
        // iso8601::format ends in 'Z'. Dropping that last character and appending '.000Z' turns,
        // for example, 'T12:00:00Z' into 'T12:00:00.000Z', the fractional form that the manager
        // caches.
        const std::string withFraction = expiry.substr(0, expiry.size() - 1) + ".000Z";
        // The extra "other" key shows that unknown fields in a successful reply do not stop
        // parsing.
        return FixtureResponse::json(status, QByteArray(R"({"token":")") + token + R"(","expires_at":")" +
                                                 QByteArray::fromStdString(withFraction) + R"(","other":1})");
    }

    CloudTokenManager::Services services()
    {
        // The account token is read through a lambda at request time, so a test can change or
        // reset accountToken between calls and the next request sees the new value.
        return { session, clock, [this] { return accountToken; }, QUrl(server.url("/api/v1")) };
    }

    // Every request is recorded by the server and answered with whatever `reply` holds at that
    // moment.
    FixtureHTTPServer server { [this](const FixtureRequest &) {
        // The request is under way: the account signs out before the server answers.
        if (signOutWhileAsked) {
            accountToken.reset();
            signOutWhileAsked->clearCache();
        }
        return reply;
    } };
    // Non-owning. It is set only while the sign-out race is being tested and points at the manager
    // under test.
    CloudTokenManager *signOutWhileAsked = nullptr;
    FixtureResponse reply;
    SecureURLSession session;
    FakeClock clock;
    std::optional<std::string> accountToken = "acct-9";
    std::unique_ptr<ActionTokenManager> manager;
};

TEST_F(ActionTokenManagerTest, RequestCarriesTheAccountTokenAndNoBody)
{
    reply = tokenReply(3600s);
    const auto result = token();
    ASSERT_TRUE(result.ok()) << result.error->description;
    EXPECT_EQ(*result.token, "act-1");
    ASSERT_EQ(server.requests.size(), 1);
    const FixtureRequest &sent = server.requests.front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/v1/action-tokens");
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer acct-9"));
    EXPECT_EQ(sent.header("Accept"), QByteArray("application/json"));
    // No body is sent, so no Content-Type header is expected either.
    EXPECT_FALSE(sent.header("Content-Type"));
    EXPECT_TRUE(sent.body.isEmpty());
}

TEST_F(ActionTokenManagerTest, ServedFromTheCacheOnlyWhileMoreThanAMinuteIsLeft)
{
    struct Case
    {
        std::chrono::seconds ahead;
        int requestsAfterSecondCall;
    };
    // The cache needs strictly more than a minute left. With exactly 60s left the second call
    // fetches again, giving 2 requests; with 61s left it is answered from the cache, giving 1.
    for (const Case c : { Case { 60s, 2 }, Case { 61s, 1 } }) {
        SCOPED_TRACE(c.ahead.count());
        manager->clearCache();
        server.requests.clear();
        reply = tokenReply(c.ahead);
        ASSERT_TRUE(token().ok());
        ASSERT_TRUE(token().ok());
        EXPECT_EQ(server.requests.size(), c.requestsAfterSecondCall);
    }
    // The 61-second token turns stale one second later.
    clock.advance(1s);
    ASSERT_TRUE(token().ok());
    // After the advance the 61s token has exactly 60s left, so this call fetches again. That is
    // the second request since the loop's last clear.
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(ActionTokenManagerTest, RepliesTable)
{
    using Kind = CloudTokenError::Kind;
    struct Case
    {
        const char *name;
        FixtureResponse response;
        std::optional<std::string> token; // else the error
        Kind kind = Kind::invalidResponse;
        std::string description;
    };
    // A 201 is accepted like a 200. A 401 maps to notAuthenticated, other failing statuses map to
    // serverError carrying the status, and JSON of the wrong shape maps to invalidResponse.
    const Case cases[] = {
        { "201", tokenReply(3600s, "act-201", 201), "act-201", Kind::invalidResponse, "" },
        { "401", FixtureResponse::json(401, "{}"), {}, Kind::notAuthenticated, "Not authenticated with Quillpane" },
        { "403", FixtureResponse::json(403, "{}"), {}, Kind::serverError,
          "Action token request failed with status 403" },
        { "500", FixtureResponse::json(500, "oops"), {}, Kind::serverError,
          "Action token request failed with status 500" },
        { "numericToken", FixtureResponse::json(200, R"({"token":12,"expires_at":"2030-01-01T00:00:00.0Z"})"), {},
          Kind::invalidResponse, "Invalid response from action token endpoint" },
        { "noExpiry", FixtureResponse::json(200, R"({"token":"t"})"), {}, Kind::invalidResponse,
          "Invalid response from action token endpoint" },
        { "numericExpiry", FixtureResponse::json(200, R"({"token":"t","expires_at":5})"), {},
          Kind::invalidResponse, "Invalid response from action token endpoint" },
        { "array", FixtureResponse::json(200, R"(["t"])"), {}, Kind::invalidResponse,
          "Invalid response from action token endpoint" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        manager->clearCache();
        reply = c.response;
        const auto result = token();
        // Success cases check only the token. Their kind and description fields are filler and are
        // never compared.
        if (c.token) {
            EXPECT_EQ(result.token, c.token);
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->kind, c.kind);
        EXPECT_EQ(result.error->description, c.description);
        if (c.kind == Kind::serverError) {
            // The name of every serverError case is its status code, so std::stoi("403") yields
            // the 403 expected in error->status.
            EXPECT_EQ(result.error->status, std::stoi(c.name));
        }
    }
}

TEST_F(ActionTokenManagerTest, BodyThatIsNoJSONPassesTheParsersError)
{
    reply = FixtureResponse::text(200, "<html>");
    const auto result = token();
    ASSERT_FALSE(result.ok());
    // The description is whatever the JSON parser reported, so the test checks only that it is not
    // empty.
    EXPECT_EQ(result.error->kind, CloudTokenError::Kind::unreadableBody);
    EXPECT_FALSE(result.error->description.empty());
}

TEST_F(ActionTokenManagerTest, ExpiryWithoutFractionIsHandedOnButNeverCached)
{
    reply = FixtureResponse::json(200, R"({"token":"t-nofrac","expires_at":"2030-01-01T00:00:00Z"})");
    EXPECT_EQ(token().token, "t-nofrac");
    // An expiry without a fractional second still hands the token on but leaves expiresAt empty,
    // so the next call goes back to the server.
    EXPECT_FALSE(manager->expiresAt());
    EXPECT_EQ(token().token, "t-nofrac");
    EXPECT_EQ(server.requests.size(), 2);
}

// The clock's earliest second, minus now, would wrap round to a far future.
TEST_F(ActionTokenManagerTest, ALongExpiredTokenIsNeverServedFromTheCache)
{
    reply = FixtureResponse::json(200, R"({"token":"t-old","expires_at":"1677-09-21T00:12:44.0Z"})");
    EXPECT_EQ(token().token, "t-old");
    // Unlike the no-fraction case this expiry is parsed and stored, yet the second call still
    // fetches, giving two requests.
    ASSERT_TRUE(manager->expiresAt());
    EXPECT_EQ(token().token, "t-old");
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(ActionTokenManagerTest, FailedFetchLeavesTheStaleTokenUnserved)
{
    reply = tokenReply(30s, "stale");
    ASSERT_TRUE(token().ok());
    // With 30s left the token is inside the one-minute margin, so this call fetches and gets the
    // 503. The stale token stays cached but is not returned, and the third call asks the server
    // again, for three requests in all.
    reply = FixtureResponse::json(503, "");
    EXPECT_FALSE(token().ok());
    EXPECT_EQ(manager->cachedToken(), "stale");
    EXPECT_FALSE(token().ok());
    EXPECT_EQ(server.requests.size(), 3);
}

TEST_F(ActionTokenManagerTest, SignOutClearsAndThenNothingIsAsked)
{
    reply = tokenReply(3600s);
    ASSERT_TRUE(token().ok());
    manager->clearCache();
    accountToken.reset();
    const auto result = token();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->kind, CloudTokenError::Kind::notAuthenticated);
    // With no account token the manager fails before sending anything. The only recorded request
    // is the first successful fetch.
    EXPECT_EQ(server.requests.size(), 1);
}

// A token asked for before a sign-out belongs to the account that left: it is neither cached
// nor handed on, so the next account gets its own. Both token managers behave alike.
TEST_F(ActionTokenManagerTest, AReplyThatBeganBeforeSignOutIsDropped)
{
    // Built from the same services, so both managers share the server, clock and account-token
    // getter.
    ScriptTokenManager scripts(services());
    for (CloudTokenManager *tokens :
         { static_cast<CloudTokenManager *>(manager.get()), static_cast<CloudTokenManager *>(&scripts) }) {
        // The endpoint path tells the two managers apart in failure messages.
        SCOPED_TRACE(tokens->endpoint().path);
        server.requests.clear();
        accountToken = "acct-old";
        reply = tokenReply(3600s, "old-account-token");
        signOutWhileAsked = tokens;
        // The handler signs out during this call, so the reply for acct-old arrives after the
        // sign-out and is reported as notAuthenticated.
        const auto during = await(*tokens);
        ASSERT_FALSE(during.ok());
        EXPECT_EQ(during.error->kind, CloudTokenError::Kind::notAuthenticated);
        EXPECT_FALSE(tokens->cachedToken());
        EXPECT_FALSE(tokens->expiresAt());

        signOutWhileAsked = nullptr;
        accountToken = "acct-new";
        reply = tokenReply(3600s, "new-account-token");
        EXPECT_EQ(await(*tokens).token, "new-account-token");
        ASSERT_EQ(server.requests.size(), 2);
        EXPECT_EQ(server.requests.back().header("Authorization"), QByteArray("Bearer acct-new"));
        // A fetch that began after the sign-out is cached as before.
        EXPECT_EQ(await(*tokens).token, "new-account-token");
        // The third call is answered from the cache, so there are still two requests.
        EXPECT_EQ(server.requests.size(), 2);
    }
}

TEST_F(ActionTokenManagerTest, EmptyAccountTokenIsSentOrRefusedByEndpoint)
{
    // The action endpoint treats an empty account token as signed in and sends it.
    accountToken = "";
    reply = tokenReply(3600s);
    ASSERT_TRUE(token().ok());
    ASSERT_EQ(server.requests.size(), 1);
    // The header value is "Bearer " with nothing after it (the reader may drop the space).
    EXPECT_EQ(server.requests.front().header("Authorization").value_or("?").trimmed(), QByteArray("Bearer"));

    // The same manager on an endpoint that counts an empty token as signed out.
    CloudTokenManager::Endpoint strict = ActionTokenManager::actionEndpoint();
    strict.path = "script-tokens";
    // A copy of the action endpoint with sendsEmptyAccountToken off fails as notAuthenticated
    // before any request, so the count stays at one.
    strict.sendsEmptyAccountToken = false;
    CloudTokenManager scripts(strict, services());
    const auto result = await(scripts);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->kind, CloudTokenError::Kind::notAuthenticated);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(ActionTokenManagerTest, WithoutACloudEveryFetchFailsAtOnce)
{
    CloudTokenManager::Services none = services();
    // Without a base URL even fetchToken, which skips the cache, fails at once with a transport
    // error and never reaches the server.
    none.baseURL.reset();
    ActionTokenManager unconfigured(none);
    const auto result = await(unconfigured, true);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->kind, CloudTokenError::Kind::transport);
    EXPECT_EQ(result.error->description, "Cloud service not configured");
    EXPECT_TRUE(server.requests.empty());
}

} // namespace
