/*
 * Drives HTTP pull cards end to end through the pull engine fixture. Each test sets the fixture's
 * reply callback, adds or refreshes a card through the manager, waits for it to settle, and then
 * checks the recorded card state or the requests the fixture server saw. The two free helpers
 * build display rules on an extracted value and JSONPath extractions, each with fresh ids, and
 * fetchWith wraps the usual reply-add-wait sequence. The tests cover how a response body becomes a
 * result, how auth headers and the cache-busting query are built, which failures stop before any
 * request goes out, and the standalone JSON-to-text conversion.
 */
#include "PullEngineFixture.h"

#include "engine/HTTPPull.h"
#include "model/Json.h"
#include "model/ValueText.h"
#include "model/records/DisplayRule.h"
#include "sources/JSONPathError.h"
#include "sources/JSONPathEvaluator.h"

#include <QUrlQuery>

namespace quillpane {
namespace {

// Builds an enabled rule with one condition that compares the extracted value against `value`
// using `op`. Every call draws new random ids, so two rules built alike are still distinct.
DisplayRule ruleOnExtracted(ConditionOperator op, const std::string &value, RuleAction action)
{
    DisplayRule rule;
    rule.id = Uuid::random();
    SingleCondition condition;
    condition.id = Uuid::random();
    condition.source = ConditionSource::extractedValue;
    condition.op = op;
    condition.value = value;
    rule.conditions = { condition };
    rule.action = std::move(action);
    rule.enabled = true;
    return rule;
}

// Gives each extraction a new random id; callers set format, rules and menu-bar fields afterwards.
// An empty path makes the engine skip the extraction, as the tests below show.
JSONPathExtraction extraction(const std::string &path, const std::string &title)
{
    JSONPathExtraction e;
    e.id = Uuid::random();
    e.path = path;
    e.title = title;
    return e;
}

class CardPullHTTPTest : public PullEngineFixture
{
protected:
    // Each test starts with a newly built manager; tests that change fixture services call
    // makeManager again themselves.
    void SetUp() override { makeManager(); }

    // Adds the card, serves `body` with `status`, and returns the recorded state.
    const CardState &fetchWith(CardConfig card, int status, QByteArray body)
    {
        // The reply has to be set before addCard, because adding a card starts its fetch at once.
        // Status and body are captured by value, since the stored callback outlives this call.
        reply = [status, body](const FixtureRequest &) {
            return FixtureResponse::json(status, body);
        };
        manager->addCard(card);
        // EXPECT rather than ASSERT: gtest's fatal assertions return from the enclosing function,
        // which only compiles in void functions, and this one returns a reference.
        EXPECT_TRUE(settled(card.id));
        return state(card.id);
    }
};

// Four extractions go in but two items come out. The empty path is skipped and $.nope finds
// nothing, yet neither makes the card fail.
TEST_F(CardPullHTTPTest, ExtractionsAndRulesShapeItems)
{
    CardConfig card = httpCard("Weather");
    JSONPathExtraction temp = extraction("$.current.temp", "Temperature");
    temp.format = ValueFormat::none;
    RuleAction hot;
    hot.overrideColor = "red";
    hot.overrideIcon = "flame";
    // 31.5 is greater than 30, so the rule fires and its color and icon replace the extraction's
    // own.
    temp.displayRules = { ruleOnExtracted(ConditionOperator::greaterThan, "30", hot) };
    JSONPathExtraction sky = extraction("$.current.sky", "");
    sky.menuBar = true;
    sky.color = "blue";
    // For a menu-bar item, the menu-bar text color is what ends up in the item's color, so the
    // test expects white rather than blue.
    sky.menuBarTextColor = "white";
    RuleAction rainy;
    rainy.overrideValue = "Take an umbrella";
    // A card-level rule also reaches the sky item: "light rain" contains "rain", so that item's
    // value becomes the override text.
    card.displayRules = { ruleOnExtracted(ConditionOperator::contains, "rain", rainy) };
    JSONPathExtraction missing = extraction("$.nope", "Missing");
    card.jsonPathExtractions = { temp, extraction("", "skipped"), missing, sky };

    const CardState &s = fetchWith(card, 200, R"({"current":{"temp":31.5,"sky":"light rain"}})");
    const auto *items = s.result.asStructured();
    ASSERT_NE(items, nullptr) << s.result.toJson().dump();
    ASSERT_EQ(items->items.size(), 2u);
    EXPECT_EQ(items->columns, 2);
    const CardData &t = items->items[0];
    EXPECT_EQ(t.id, temp.id.toString());
    EXPECT_EQ(t.title, "Temperature");
    // Comparing display texts checks what the card shows for the number.
    EXPECT_EQ(displayText(t.value), displayText(CardValue::number(31.5)));
    EXPECT_EQ(t.color, "red");
    EXPECT_EQ(t.icon, "flame");
    const CardData &k = items->items[1];
    EXPECT_EQ(k.title, "Weather"); // an empty title falls back to the card's name
    EXPECT_EQ(displayText(k.value), displayText(CardValue::text("Take an umbrella")));
    EXPECT_EQ(k.color, "white");
    EXPECT_TRUE(k.menuBar);
    // A path that found nothing does not surface as a card error.
    EXPECT_FALSE(s.currentError);
}

TEST_F(CardPullHTTPTest, ResponseRoads)
{
    // Table of response shapes and statuses. An error with an empty message means "expect the
    // evaluator's own message for the first path", which is checked below.
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        std::vector<std::string> paths; // JSONPath extractions
        CardFetchResult expected;
    };
    // Expected outcomes: a one-member object yields that member's value (42), two members give the
    // raw body back, an array is joined with ", ", non-UTF-8 bytes are a parse error, 401 and 404
    // share the "Resource not found" text with the status in brackets, and 503 is a server error.
    const std::vector<Case> cases = {
        { "all paths fail",
          200,
          R"({"a":1})",
          { "$.x", "$.y" },
          CardFetchResult::error("", CardErrorType::jsonPathError) },
        { "empty paths fall through", 200, R"({"price":42})", { "" }, CardFetchResult::simple("42") },
        { "one-member object", 200, R"({"price":42})", {}, CardFetchResult::simple("42") },
        { "two members give the body",
          200,
          R"({"a":1,"b":2})",
          {},
          CardFetchResult::simple(R"({"a":1,"b":2})") },
        { "array joined", 200, R"([1,"x",true])", {}, CardFetchResult::simple("1, x, true") },
        { "plain words", 200, "all systems go", {}, CardFetchResult::simple("all systems go") },
        { "not UTF-8",
          200,
          QByteArray("\xff\xfe\x01", 3),
          {},
          CardFetchResult::error("Unable to parse response data", CardErrorType::parseError) },
        { "404",
          404,
          "{}",
          {},
          CardFetchResult::error("Resource not found (404)", CardErrorType::unavailable) },
        { "401",
          401,
          "{}",
          {},
          CardFetchResult::error("Resource not found (401)", CardErrorType::unavailable) },
        { "503", 503, "{}", {}, CardFetchResult::error("Server error (503)", CardErrorType::serverError) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own card, with one extraction titled v per listed path. An empty
        // paths list leaves the card with no extractions, so the raw-body rules apply.
        CardConfig card = httpCard(c.name);
        for (const std::string &path : c.paths)
            card.jsonPathExtractions.push_back(extraction(path, "v"));
        const CardState &s = fetchWith(card, c.status, c.body);
        // When every path fails, the card reports the error text of the first path. The test
        // recomputes that text by running the evaluator on the body itself instead of hard-coding
        // it.
        if (const auto *expectedError = c.expected.asError();
            expectedError && expectedError->message.empty()) {
            ASSERT_NE(s.result.asError(), nullptr);
            EXPECT_EQ(s.result.asError()->errorType, CardErrorType::jsonPathError);
            std::string firstFailure;
            try {
                // front() has an element here: only the "all paths fail" case has an empty
                // expected message, and it lists two paths.
                evaluateJSONPath(c.body.toStdString(), c.paths.front());
            } catch (const JSONPathError &e) {
                firstFailure = e.errorDescription();
            }
            EXPECT_EQ(s.result.asError()->message, firstFailure);
        } else {
            // Otherwise the whole result is compared as JSON, which covers its kind together with
            // its text or error type.
            EXPECT_EQ(s.result.toJson(), c.expected.toJson());
        }
    }
}

TEST_F(CardPullHTTPTest, CardDataColumnsAndActions)
{
    // Pairs of an optional columns member and the count the card should use: 0 is raised to 1, 9
    // is lowered to 4, a missing member gives 1, and 3 is kept.
    for (const auto &[columns, expected] : std::vector<std::pair<std::string, int>> {
             { R"(,"columns":0)", 1 }, { R"(,"columns":9)", 4 }, { "", 1 }, { R"(,"columns":3)", 3 } }) {
        SCOPED_TRACE(columns);
        // The actions array is included to show that a body carrying actions still reads as
        // structured items.
        const QByteArray body = QByteArray::fromStdString(
            R"({"items":[{"title":"Builds","type":"number","value":7}])" + columns +
            R"(,"actions":[{"id":"a1","label":"Deploy","exec":{"type":"url","url":"https://example.com"}}]})");
        const CardState &s = fetchWith(httpCard("Data"), 200, body);
        const auto *items = s.result.asStructured();
        ASSERT_NE(items, nullptr) << s.result.toJson().dump();
        EXPECT_EQ(items->columns, expected);
        EXPECT_EQ(displayText(items->items.at(0).value), displayText(CardValue::number(7)));
    }
}

TEST_F(CardPullHTTPTest, RequestCarriesAuthHeadersAndCacheBuster)
{
    // The URL already has a query with an encoded space, so the check below shows that _t is
    // appended after it without re-encoding.
    CardConfig card = httpCard("Auth", "/data?units=metric&q=a%20b");
    card.authType = AuthType::basic;
    card.basicUsername = "ann";
    // An empty password still produces a basic header; the encoded credentials are "ann:".
    card.basicPassword = "";
    card.headers = { HTTPHeader { Uuid::random(), "X-Team", "blue" },
                     HTTPHeader { Uuid::random(), "", "ignored" } };
    fetchWith(card, 200, "ok");
    ASSERT_EQ(server.requests.size(), 1);
    const FixtureRequest &r = server.requests[0];
    EXPECT_EQ(r.header("Authorization"), QByteArray("Basic ") + QByteArray("ann:").toBase64());
    EXPECT_EQ(r.header("X-Team"), QByteArray("blue"));
    // startsWith rather than equality, so anything after the expected prefix is not checked.
    EXPECT_TRUE(r.target.startsWith("/data?units=metric&q=a%20b&_t=1704067200")) << r.target.toStdString();

    // A custom "Authorization" wins over the card's own; no user name means no basic header.
    CardConfig custom = httpCard("Custom");
    custom.authType = AuthType::bearer;
    custom.bearerToken = "tok";
    // The header name is lower case, yet it still replaces the bearer header the card would send.
    custom.headers = { HTTPHeader { Uuid::random(), "authorization", "Token mine" } };
    fetchWith(custom, 200, "ok");
    CardConfig anonymous = httpCard("Anonymous");
    anonymous.authType = AuthType::basic;
    anonymous.basicUsername = "";
    anonymous.basicPassword = "pw";
    fetchWith(anonymous, 200, "ok");
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[1].header("Authorization"), QByteArray("Token mine"));
    // An empty user name suppresses the basic header even though a password is set.
    EXPECT_FALSE(server.requests[2].header("Authorization"));
}

TEST_F(CardPullHTTPTest, FailureAfterSuccessKeepsLastGoodDataStale)
{
    CardConfig card = httpCard("Flaky");
    fetchWith(card, 200, "first");
    // After a good first fetch the server now fails. The refresh must keep showing the last good
    // data, flagged stale, with the failure held separately in currentError.
    reply = [](const FixtureRequest &) {
        return FixtureResponse::text(500, "boom");
    };
    ASSERT_TRUE(refreshed(card.id, [&] { manager->refreshCard(card.id); }));
    const CardState &s = state(card.id);
    EXPECT_EQ(s.result.toJson(), CardFetchResult::simple("first").toJson());
    EXPECT_TRUE(s.isStale);
    ASSERT_TRUE(s.currentError);
    EXPECT_EQ(s.currentError->message, "Server error (500)");
    EXPECT_EQ(s.currentError->type, CardErrorType::serverError);
}

TEST_F(CardPullHTTPTest, UnsendableRequestsFailBeforeTheNetwork)
{
    CardConfig bad = httpCard("Bad");
    // Each of the three cards below fails in a different way before any request is made; the final
    // request count of zero covers all three.
    bad.url = "not a url";
    manager->addCard(bad);
    ASSERT_TRUE(settled(bad.id));
    EXPECT_EQ(state(bad.id).result.toJson(),
              CardFetchResult::error("Invalid URL format", CardErrorType::invalidURL).toJson());

    CardConfig ftp = httpCard("Ftp");
    ftp.url = "ftp://127.0.0.1/file";
    manager->addCard(ftp);
    ASSERT_TRUE(settled(ftp.id));
    // For the ftp scheme only the presence of an error is checked, not its type or message.
    EXPECT_NE(state(ftp.id).result.asError(), nullptr);

    // Once the manager is told the network is gone, adding a card records an offline error without
    // contacting the server.
    manager->networkPathChanged(false);
    CardConfig offline = httpCard("Offline");
    manager->addCard(offline);
    ASSERT_TRUE(settled(offline.id));
    EXPECT_EQ(state(offline.id).result.toJson(),
              CardFetchResult::error("No internet connection", CardErrorType::offline).toJson());
    EXPECT_EQ(server.requests.size(), 0);
}

TEST_F(CardPullHTTPTest, OAuth2TokenFailureStopsBeforeSending)
{
    CardConfig card = httpCard("OAuth");
    card.authType = AuthType::oauth2;
    card.oauth2Config =
        OAuth2Config { server.url("/token").toStdString(), "client", std::nullopt, std::nullopt };
    manager->addCard(card); // no client secret stored
    ASSERT_TRUE(settled(card.id));
    const auto *error = state(card.id).result.asError();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorType, CardErrorType::authenticationError);
    // rfind at position 0 is a prefix test: the message must begin with this text, with the reason
    // after it.
    EXPECT_EQ(error->message.rfind("OAuth2 auth failed: ", 0), 0u) << error->message;
    // The token endpoint may or may not have been hit, so the loop only requires that the data
    // path never was.
    for (const FixtureRequest &r : server.requests)
        EXPECT_NE(r.path(), "/data");
}

TEST_F(CardPullHTTPTest, OAuth2TokenIsSent)
{
    // One callback serves both endpoints: /token returns a bearer token and everything else plain
    // text.
    reply = [](const FixtureRequest &r) {
        if (r.path() == "/token")
            return FixtureResponse::json(200,
                                         R"({"access_token":"abc","token_type":"Bearer","expires_in":3600})");
        return FixtureResponse::text(200, "ok");
    };
    CardConfig card = httpCard("OAuth");
    card.authType = AuthType::oauth2;
    card.oauth2Config =
        OAuth2Config { server.url("/token").toStdString(), "client", std::nullopt, std::nullopt };
    // The client secret is stored before the card is added, because adding starts the fetch and
    // the token request needs it.
    oauth2.saveClientSecret("s3cret", card.id);
    manager->addCard(card);
    ASSERT_TRUE(settled(card.id));
    EXPECT_EQ(state(card.id).result.toJson(), CardFetchResult::simple("ok").toJson());
    // Exactly two requests: the token request first, then the data request carrying the token.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].header("Authorization"), QByteArray("Bearer abc"));
}

TEST_F(CardPullHTTPTest, CloudWorkerAddressesCarryTheScriptToken)
{
    // In this test, only URLs whose path is /worker require the script token.
    scriptTokens.takesToken = [](const QUrl &url) {
        return url.path() == "/worker";
    };
    // The manager is rebuilt so the new predicate is in place; the one made in SetUp was built
    // before it was set.
    makeManager();

    CardConfig worker = httpCard("Worker", "/worker");
    manager->addCard(worker);
    ASSERT_TRUE(settled(worker.id));
    // With no current token the card fails with an authentication error and nothing is sent.
    EXPECT_EQ(state(worker.id).result.toJson(),
              CardFetchResult::error("Quillpane script auth failed: not signed in",
                                     CardErrorType::authenticationError)
                  .toJson());
    EXPECT_TRUE(server.requests.isEmpty());

    // After a token is set, refreshing the same card sends it as a bearer header.
    scriptTokens.currentToken = "tok-1";
    ASSERT_TRUE(refreshed(worker.id, [&] { manager->refreshCard(worker.id); }));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].header("Authorization"), QByteArray("Bearer tok-1"));
    fetchWith(httpCard("Other"), 200, "ok");
    EXPECT_FALSE(server.requests.last().header("Authorization")) << "only worker addresses get the token";
}

// Conversion table for single JSON values. Null and objects with nothing printable give no text,
// whereas an empty array gives an empty string.
TEST(HTTPPullTest, JsonValueToText)
{
    struct Case
    {
        const char *json;
        std::optional<std::string> text;
    };
    // "42.0" prints as 42. A nested object collects its leaves in order and skips nulls, so
    // {"a":{"b":[1,null,"z"]}} gives "1, z".
    for (const Case &c : std::vector<Case> { { R"("hi")", "hi" },
                                             { "true", "true" },
                                             { "42", "42" },
                                             { "42.0", "42" },
                                             { "2.5", "2.5" },
                                             { "null", std::nullopt },
                                             { "{}", std::nullopt },
                                             { R"({"a":{"b":[1,null,"z"]}})", "1, z" },
                                             { R"({"a":null})", std::nullopt },
                                             { "[]", "" } }) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(HTTPPull::jsonValueToText(json::parse(c.json)), c.text);
    }
}

} // namespace
} // namespace quillpane
