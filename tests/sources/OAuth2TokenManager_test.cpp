#include "sources/OAuth2TokenManager.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FixtureHTTPServer.h"
#include "sources/SecureURLSession.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

const Uuid kCard = *Uuid::parse("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");

template<typename T, typename Start> OAuth2Result<T> await(Start start)
{
    std::optional<OAuth2Result<T>> out;
    QEventLoop loop;
    start([&](OAuth2Result<T> result) {
        out = std::move(result);
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!out)
        loop.exec();
    if (!out) {
        ADD_FAILURE() << "no result";
        return OAuth2Result<T>::failure(OAuth2Error::invalidResponse());
    }
    return *out;
}

std::string describe(const auto &result)
{
    return result.error ? localizedDescription(*result.error) : "ok";
}

class OAuth2TokenManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        config.tokenURL = server.url("/token").toStdString();
        config.clientId = "client-1";
    }

    OAuth2Result<std::string> getToken()
    {
        return await<std::string>([&](auto done) { manager.getToken(kCard, config, nullptr, done); });
    }

    // Answers token requests with the next queued reply; a fresh token per request otherwise.
    FixtureHTTPServer server { [this](const FixtureRequest &) {
        // The request is under way when the card's credentials change.
        if (onRequest)
            std::exchange(onRequest, nullptr)();
        if (!replies.empty()) {
            FixtureResponse r = replies.front();
            replies.erase(replies.begin());
            return r;
        }
        ++issued;
        return FixtureResponse::json(200,
                                     R"({"access_token":"tok-)" + QByteArray::number(issued) +
                                         R"(","token_type":"Bearer","expires_in":3600})");
    } };
    std::vector<FixtureResponse> replies;
    std::function<void()> onRequest;
    int issued = 0;
    SecureURLSession session;
    FakeSecretStore secrets;
    FakeClock clock;
    OAuth2TokenManager manager { session, secrets, clock };
    OAuth2Config config;
};

} // namespace

TEST(OAuth2FormEncodingTest, Table)
{
    const std::pair<const char *, const char *> cases[] = {
        { "a+b/c d", "a%2Bb%2Fc%20d" },
        { "AZaz09-._~", "AZaz09-._~" },
        { "é日本١٢", "é日本١٢" }, // letters and digits of any script stay as they are
        { "e\xcc\x81", "e\xcc\x81" }, // a combining mark (category M)
        { "&=?#%:@!*'()", "%26%3D%3F%23%25%3A%40%21%2A%27%28%29" },
        { "€ ✓", "%E2%82%AC%20%E2%9C%93" }, // symbols are encoded byte by byte
        { "\xff", "%FF" }, // a stray byte is kept, encoded
        { "", "" },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(OAuth2TokenManager::formEncode(in), out) << in;
}

TEST_F(OAuth2TokenManagerTest, ClientCredentialsRequestAndCaching)
{
    manager.saveClientSecret("s3cret +/", kCard);
    config.scopes = "read write";
    config.audience = "https://api.example.com";
    const auto first = getToken();
    ASSERT_TRUE(first.ok()) << describe(first);
    EXPECT_EQ(*first.value, "tok-1");
    ASSERT_EQ(server.requests.size(), 1);
    const FixtureRequest &req = server.requests[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path(), "/token");
    EXPECT_EQ(req.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(req.header("Authorization"));
    EXPECT_EQ(req.body,
              "grant_type=client_credentials&client_id=client-1&client_secret=s3cret%20%2B%2F"
              "&scope=read%20write&audience=https%3A%2F%2Fapi.example.com");

    // Reused while more than a minute is left; renewed from then on.
    clock.advance(3539s);
    EXPECT_EQ(*getToken().value, "tok-1");
    EXPECT_EQ(server.requests.size(), 1);
    clock.advance(1s);
    EXPECT_EQ(*getToken().value, "tok-2");
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(OAuth2TokenManagerTest, EmptyScopesAndAudienceAreLeftOut)
{
    manager.saveClientSecret("x", kCard);
    config.scopes = "";
    config.audience = "";
    ASSERT_TRUE(getToken().ok());
    EXPECT_EQ(server.requests[0].body, "grant_type=client_credentials&client_id=client-1&client_secret=x");
}

TEST_F(OAuth2TokenManagerTest, TokenWithoutExpiryIsReused)
{
    manager.saveClientSecret("x", kCard);
    replies.push_back(FixtureResponse::json(200, R"({"access_token":"forever","token_type":"Bearer"})"));
    EXPECT_EQ(*getToken().value, "forever");
    clock.advance(24h * 365);
    EXPECT_EQ(*getToken().value, "forever");
    EXPECT_EQ(server.requests.size(), 1);
}

// Lifetimes past the clock's range saturate: such a token is reused, not renewed on every pull.
class OAuth2HugeExpiryTest : public OAuth2TokenManagerTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(OAuth2HugeExpiryTest, TokenIsReused)
{
    manager.saveClientSecret("x", kCard);
    replies.push_back(FixtureResponse::json(
        200, QByteArray(R"({"access_token":"long","token_type":"Bearer","expires_in":)") + GetParam() + "}"));
    EXPECT_EQ(*getToken().value, "long");
    clock.advance(24h * 365);
    EXPECT_EQ(*getToken().value, "long");
    EXPECT_EQ(server.requests.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, OAuth2HugeExpiryTest,
                         ::testing::Values("7600000000", "9300000000", "9223372036854775807"));

TEST_F(OAuth2TokenManagerTest, RefreshGrantThenFallbackToClientCredentials)
{
    manager.saveClientSecret("sec", kCard);
    replies.push_back(FixtureResponse::json(
        200, R"({"access_token":"a1","token_type":"Bearer","expires_in":100,"refresh_token":"r 1"})"));
    replies.push_back(
        FixtureResponse::json(200, R"({"access_token":"a2","token_type":"Bearer","expires_in":100})"));
    EXPECT_EQ(*getToken().value, "a1");
    clock.advance(50s);
    EXPECT_EQ(*getToken().value, "a2");
    EXPECT_EQ(server.requests[1].body,
              "grant_type=refresh_token&client_id=client-1&client_secret=sec&refresh_token=r%201");

    // The refreshed token kept the refresh token that was sent; a refused refresh falls back.
    clock.advance(50s);
    replies.push_back(FixtureResponse::json(400, R"({"error":"invalid_grant"})"));
    EXPECT_EQ(*getToken().value, "tok-1");
    EXPECT_EQ(server.requests[2].body,
              "grant_type=refresh_token&client_id=client-1&client_secret=sec&refresh_token=r%201");
    EXPECT_TRUE(server.requests[3].body.startsWith("grant_type=client_credentials&"));
}

TEST_F(OAuth2TokenManagerTest, RefusedRefreshWithoutSecretIsMissingClientSecret)
{
    manager.saveClientSecret("sec", kCard);
    replies.push_back(FixtureResponse::json(
        200, R"({"access_token":"a1","token_type":"Bearer","expires_in":10,"refresh_token":"r1"})"));
    ASSERT_TRUE(getToken().ok());
    secrets.items.clear();
    replies.push_back(FixtureResponse::json(400, "{}"));
    const auto r = getToken();
    EXPECT_EQ(describe(r), "Client secret not found");
    // The refresh went out with an empty secret.
    EXPECT_EQ(server.requests[1].body,
              "grant_type=refresh_token&client_id=client-1&client_secret=&refresh_token=r1");
}

TEST_F(OAuth2TokenManagerTest, ErrorReplies)
{
    manager.saveClientSecret("x", kCard);
    struct Case
    {
        FixtureResponse reply;
        std::string message;
    };
    const Case cases[] = {
        { FixtureResponse::json(401, R"({"error":"invalid_client"})"), "invalid_client" },
        { FixtureResponse::json(400, R"({"error":"invalid_scope","error_description":"Scope denied"})"),
          "Scope denied" },
        { FixtureResponse::text(500, "<html>oops</html>"), "HTTP error: 500" },
        { FixtureResponse::json(403, R"({"error":42})"), "HTTP error: 403" },
    };
    for (const Case &c : cases) {
        replies = { c.reply };
        const auto r = getToken();
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(describe(r), c.message);
    }
    // A 200 that is no token response fails with the decoder's message.
    replies = { FixtureResponse::json(200, R"({"access_token":"a"})") };
    const auto undecodable = getToken();
    ASSERT_FALSE(undecodable.ok());
    EXPECT_TRUE(std::holds_alternative<OAuth2DecodeFailure>(*undecodable.error));
    EXPECT_NE(describe(undecodable).find("token_type"), std::string::npos) << describe(undecodable);
    // None of the failures reached the cache.
    EXPECT_EQ(*getToken().value, "tok-1");
}

TEST_F(OAuth2TokenManagerTest, TokenURLPolicy)
{
    manager.saveClientSecret("x", kCard);
    config.tokenURL = "http://auth.example.com/token";
    EXPECT_EQ(describe(getToken()), "Connection must use HTTPS");
    config.tokenURL = "";
    EXPECT_EQ(describe(getToken()), "Invalid token URL");
    config.tokenURL = "https://exa mple.com/token";
    EXPECT_EQ(describe(getToken()), "Invalid token URL");
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(OAuth2TokenManagerTest, ClientSecretsInTheKeychain)
{
    EXPECT_EQ(describe(getToken()), "Client secret not found");
    const std::pair<std::string, std::string> key { "com.quillpane.oauth2",
                                                    "clientSecret-6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B" };
    manager.saveClientSecret("one", kCard);
    EXPECT_EQ(secrets.items.at(key), "one");
    manager.saveClientSecret("two", kCard);
    EXPECT_EQ(manager.loadClientSecret(kCard), "two");
    manager.saveClientSecret("", kCard);
    EXPECT_FALSE(secrets.items.count(key));
    EXPECT_FALSE(manager.loadClientSecret(kCard));

    manager.saveClientSecret("one", kCard);
    ASSERT_TRUE(getToken().ok());
    manager.deleteClientSecret(kCard);
    EXPECT_FALSE(secrets.items.count(key));
    // The cached token went with the secret.
    EXPECT_EQ(describe(getToken()), "Client secret not found");
    EXPECT_EQ(server.requests.size(), 1);
}

// After new credentials are saved, forgetting the cached token makes the next request fetch one.
TEST_F(OAuth2TokenManagerTest, ForgettingTheCachedTokenFetchesANewOne)
{
    manager.saveClientSecret("one", kCard);
    EXPECT_EQ(*getToken().value, "tok-1");
    manager.saveClientSecret("two", kCard);
    EXPECT_EQ(*getToken().value, "tok-1");
    manager.forgetCachedToken(kCard);
    EXPECT_EQ(*getToken().value, "tok-2");
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[1].body.contains("client_secret=two"));
    EXPECT_EQ(manager.loadClientSecret(kCard), "two");
}

// A token asked for with the old credentials is not kept once the card's token was forgotten
// meanwhile: the next request fetches with the new ones.
TEST_F(OAuth2TokenManagerTest, ATokenAskedForBeforeItWasForgottenIsNotKept)
{
    manager.saveClientSecret("one", kCard);
    onRequest = [this] {
        manager.saveClientSecret("two", kCard);
        manager.forgetCachedToken(kCard);
    };
    EXPECT_EQ(*getToken().value, "tok-1"); // the caller that asked still gets it
    EXPECT_EQ(*getToken().value, "tok-2");
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[1].body.contains("client_secret=two"));
    EXPECT_EQ(*getToken().value, "tok-2");
    EXPECT_EQ(server.requests.size(), 2);
}

// Without a keyring that takes it, the client secret is kept in memory for the session, as the
// card's other secrets are, and the token request carries it.
TEST_F(OAuth2TokenManagerTest, WithoutAKeyringTheClientSecretLastsTheSession)
{
    secrets.refuseWrites = true;
    manager.saveClientSecret("kept-in-memory", kCard);
    EXPECT_TRUE(secrets.items.empty());
    EXPECT_EQ(manager.loadClientSecret(kCard), "kept-in-memory");
    const auto token = getToken();
    ASSERT_TRUE(token.ok()) << describe(token);
    EXPECT_TRUE(server.requests[0].body.contains("client_secret=kept-in-memory"));

    // Replaced, then deleted, in memory as in the keychain.
    manager.saveClientSecret("second", kCard);
    EXPECT_EQ(manager.loadClientSecret(kCard), "second");
    manager.deleteClientSecret(kCard);
    EXPECT_FALSE(manager.loadClientSecret(kCard));
    manager.saveClientSecret("third", kCard);
    manager.saveClientSecret("", kCard);
    EXPECT_FALSE(manager.loadClientSecret(kCard));

    // A keychain that still holds an older secret does not hide the newer one it refused.
    secrets.refuseWrites = false;
    manager.saveClientSecret("in-the-keychain", kCard);
    secrets.refuseWrites = true;
    manager.saveClientSecret("typed-last", kCard);
    EXPECT_EQ(manager.loadClientSecret(kCard), "typed-last");

    // A keychain that takes the secret again holds it; nothing stays behind in memory.
    manager.saveClientSecret("fourth", kCard);
    secrets.refuseWrites = false;
    manager.saveClientSecret("fifth", kCard);
    secrets.items.clear();
    EXPECT_FALSE(manager.loadClientSecret(kCard));
}
