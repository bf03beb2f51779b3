/*
 * Tests the cloud API client against a local fixture HTTP server. Each test sets the canned reply,
 * starts a client call whose answer comes back through a callback, and spins the event loop until
 * that answer arrives. It then checks both the mapped result and the requests the server recorded.
 * The fixture builds the client on first use, so a test can change the base URL or token
 * beforehand. The token and the two clear counters are read through lambdas that capture the
 * fixture, so later changes to them still reach an already built client.
 */
#include "cloud/APIClient.h"

#include "fakes/FixtureHTTPServer.h"
#include "model/CardData.h"
#include "model/Json.h"
#include "model/cloud/APICardResponse.h"
#include "model/cloud/APICardsResponse.h"
#include "model/cloud/CardSyncPayload.h"
#include "model/cloud/LoginResponse.h"
#include "model/cloud/RealtimeToken.h"
#include "model/cloud/SyncResult.h"
#include "model/cloud/WorkspacesResponse.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillpane {
namespace {

using test::waitUntil;

// A reply body that parses as a single card, used wherever a call only needs a successful card
// answer.
const QByteArray kCard = R"({"data":{"cardId":"feed","workspaceId":"ws-1","name":"Feed","source":"push"}})";

class APIClientTest : public ::testing::Test
{
protected:
    // The server must be listening before client() runs, because the client's base URL is taken
    // from server.url.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    APIClient &client()
    {
        // Built once per test and kept, so calls within one test share a client; baseURL or token
        // must be set before the first call to shape it.
        if (!m_client) {
            m_client = std::make_unique<APIClient>(APIClient::Services {
                session, baseURL.value_or(server.url("/api/v1")), [this] { return token; },
                [this] { ++accountClears; }, [this] { ++cacheClears; } });
        }
        return *m_client;
    }

    // Runs a call and waits for its one answer.
    template<typename T, typename Call> APIResult<T> await(Call call)
    {
        // Filled by the callback; the wait below runs the event loop until it is set.
        std::optional<APIResult<T>> answer;
        call([&answer](APIResult<T> r) { answer = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        // On a timeout the EXPECT above has already failed, and a default result lets the test
        // carry on to its own checks.
        return answer.value_or(APIResult<T> {});
    }

    // pushCardData answers with a flag and an error string rather than an APIResult, so it gets
    // its own waiter; the fallback pair marks a missing answer.
    std::pair<bool, std::string> awaitPush(const std::string &cardId, const std::vector<CardData> &items,
                                           std::int64_t columns)
    {
        std::optional<std::pair<bool, std::string>> answer;
        client().pushCardData(cardId, items, columns,
                              [&answer](bool ok, const std::string &error) { answer = { ok, error }; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::pair<bool, std::string> { false, "no answer" });
    }

    static Json bodyOf(const FixtureRequest &request)
    {
        // The recorded body is raw bytes and is parsed as JSON so tests compare structure rather
        // than key order or spacing.
        return json::parse(std::string_view(request.body.constData(), request.body.size()));
    }

    // Read by the server's handler at each request, so assigning it between calls changes the next
    // answer.
    FixtureResponse reply = FixtureResponse::json(200, "{}");
    FixtureHTTPServer server { [this](const FixtureRequest &) { return reply; } };
    // Uses the client's own sessionOptions, so the tests go through the same session settings the
    // client asks for.
    SecureURLSession session { APIClient::sessionOptions() };
    std::optional<QUrl> baseURL;
    // Present by default; reset() makes the client signed out, while an empty string is still a
    // present token.
    std::optional<std::string> token = std::string("account-token");
    int accountClears = 0;
    int cacheClears = 0;

private:
    std::unique_ptr<APIClient> m_client;
};

// Each case maps a login reply to the token or to the failure text. A 422 that sets
// two_factor_required reads as "required" when no code was sent and as "invalid" once any code,
// even an empty one, was sent. Any other 422 uses the body's message, or "Validation error" when
// the body is not JSON.
TEST_F(APIClientTest, LoginAnswersByStatus)
{
    struct Case
    {
        int status;
        QByteArray body;
        std::optional<std::string> code;
        std::string expected; // the token, or the failure's description
    };
    const Case cases[] = {
        { 200, R"({"token":"tok","user":{"id":7,"name":"Ada","email":"ada@example.com"}})", std::nullopt, "tok" },
        { 401, "", std::nullopt, "Invalid email or password." },
        { 422, R"({"message":"Code needed","two_factor_required":true})", std::nullopt,
          "Two-factor authentication required." },
        { 422, R"({"message":"Code needed","two_factor_required":true})", std::string("123456"),
          "Invalid two-factor authentication code." },
        // An empty code is still a code.
        { 422, R"({"message":"Code needed","two_factor_required":true})", std::string(), 
          "Invalid two-factor authentication code." },
        { 422, R"({"message":"The email field is required.","errors":{"email":["required"]}})", std::nullopt,
          "The email field is required." },
        { 422, "<html>", std::nullopt, "Validation error" },
        { 429, "", std::nullopt, "Too many login attempts. Please try again later." },
        // Only 200 signs in: another 2xx is read as an error reply.
        { 201, R"({"token":"tok","user":{"id":7,"name":"Ada","email":"ada@example.com"}})", std::nullopt,
          "Server error" },
        { 201, R"({"message":"Created elsewhere"})", std::nullopt, "Created elsewhere" },
        { 500, "", std::nullopt, "Server error" },
    };
    for (const Case &c : cases) {
        // Labels failures with the status and body, since one loop runs every case.
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body.toStdString());
        reply = FixtureResponse::json(c.status, c.body);
        const auto result = await<LoginResponse>([&](auto done) {
            client().login("ada@example.com", "secret", c.code, "Quillpane Linux", done);
        });
        // Success and failure collapse to one string, so a single column of expectations covers
        // both.
        EXPECT_EQ(result.ok() ? result.value->token : result.failure->description(), c.expected);
    }
}

// A 401 reply ends each call quickly; only the outgoing requests matter here.
TEST_F(APIClientTest, LoginRequestCarriesCredentialsWithoutAuthorization)
{
    reply = FixtureResponse::json(401, "");
    await<LoginResponse>([&](auto done) { client().login("ada@example.com", "pw", std::nullopt, "Quillpane Linux", done); });
    await<LoginResponse>([&](auto done) { client().login("ada@example.com", "pw", "42", "Quillpane Linux", done); });
    ASSERT_EQ(server.requests.size(), 2);
    const FixtureRequest &first = server.requests[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path(), "/api/v1/login");
    // The token is set, yet login must not send it.
    EXPECT_FALSE(first.header("Authorization"));
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    EXPECT_EQ(first.header("Accept"), "application/json");
    // Exact equality also shows that two_factor_code is left out when the code is nullopt.
    EXPECT_EQ(bodyOf(first), (Json { { "email", "ada@example.com" }, { "password", "pw" }, { "device_name", "Quillpane Linux" } }));
    EXPECT_EQ(bodyOf(server.requests[1]).value("two_factor_code", ""), "42");
}

// Status 200 and 401 both end in success and clear the account and the cache once each; 500 fails
// with "Logout failed" and clears nothing.
TEST_F(APIClientTest, LogoutClearsTheAccountOnlyWhenTheServerLetsGo)
{
    for (const int status : { 200, 401, 500 }) {
        SCOPED_TRACE(status);
        // The client persists across rounds, so the counters are reset to count only this round.
        accountClears = cacheClears = 0;
        reply = FixtureResponse::json(status, "");
        const auto result = await<APINothing>([&](auto done) { client().logout(done); });
        const bool cleared = status != 500;
        EXPECT_EQ(result.ok(), cleared);
        if (!cleared) {
            EXPECT_EQ(result.failure->description(), "Logout failed");
        }
        EXPECT_EQ(accountClears, cleared ? 1 : 0);
        EXPECT_EQ(cacheClears, cleared ? 1 : 0);
    }
    // Covers all three rounds: every logout is a bodyless POST carrying the bearer token.
    for (const FixtureRequest &request : server.requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path(), "/api/v1/logout");
        EXPECT_EQ(request.header("Authorization"), "Bearer account-token");
        EXPECT_TRUE(request.body.isEmpty());
    }
}

// With no token, every call fails with the session-expired text before anything is sent,
// validateSession answers false, and the account is not cleared.
TEST_F(APIClientTest, SignedOutCallsSendNothing)
{
    token.reset();
    const std::string unauthorized = "Session expired. Please log in again.";
    EXPECT_EQ(await<APINothing>([&](auto done) { client().logout(done); }).failure->description(), unauthorized);
    EXPECT_EQ(await<WorkspacesResponse>([&](auto done) { client().fetchWorkspaces(done); }).failure->description(),
              unauthorized);
    EXPECT_EQ(await<RealtimeToken>([&](auto done) { client().fetchRealtimeToken(done); }).failure->description(),
              unauthorized);
    // An empty item list is refused too, so the missing token is checked before the items.
    EXPECT_EQ(awaitPush("feed", {}, 1).second, unauthorized);
    std::optional<bool> valid;
    client().validateSession([&](bool v) { valid = v; });
    ASSERT_TRUE(waitUntil([&] { return valid.has_value(); }));
    EXPECT_FALSE(*valid);
    EXPECT_EQ(accountClears, 0);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(APIClientTest, SessionIsValidOnlyOn200)
{
    const auto check = [&] {
        std::optional<bool> valid;
        client().validateSession([&](bool v) { valid = v; });
        EXPECT_TRUE(waitUntil([&] { return valid.has_value(); }));
        // Defaults to true on a timeout, so a missing answer also fails the EXPECT_FALSE cases.
        return valid.value_or(true);
    };
    reply = FixtureResponse::json(200, "{}");
    EXPECT_TRUE(check());
    reply = FixtureResponse::json(204, "");
    // Only 200 counts as valid; 204 is another 2xx and still reads as false.
    EXPECT_FALSE(check());
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].path(), "/api/v1/me");
    // With the server closed the request cannot connect, and the call must still answer false
    // rather than never.
    server.close(); // a transport failure is false too
    EXPECT_FALSE(check());
}

// A JSON message is used when present, an empty non-JSON reply falls back to the status text, and
// 401 ignores its body for the session-expired text. A 200 maps to the empty string.
TEST_F(APIClientTest, ReadsMapErrorRepliesToServerErrors)
{
    struct Case
    {
        FixtureResponse response;
        std::string expected;
    };
    const Case cases[] = {
        { FixtureResponse::json(404, R"({"message":"Workspace not found"})"), "Workspace not found" },
        { FixtureResponse::text(502, ""), "Request failed with status 502" },
        { FixtureResponse::json(401, R"({"message":"nope"})"), "Session expired. Please log in again." },
        { FixtureResponse::json(200, R"({"data":[{"id":"ws-1","name":"Home","is_default":true}]})"), "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        reply = c.response;
        const auto result = await<WorkspacesResponse>([&](auto done) { client().fetchWorkspaces(done); });
        EXPECT_EQ(result.ok() ? std::string() : result.failure->description(), c.expected);
    }
    // The last request comes from the 200 case; GETs carry Content-Type and Accept as well as the
    // bearer token.
    const FixtureRequest &request = server.requests.last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path(), "/api/v1/workspaces");
    EXPECT_EQ(request.header("Authorization"), "Bearer account-token");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
}

TEST_F(APIClientTest, AnEmptyStoredTokenIsSentAsIs)
{
    // An empty token is not treated as signed out, so the request still goes out.
    token = std::string();
    await<WorkspacesResponse>([&](auto done) { client().fetchWorkspaces(done); });
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].header("Authorization"), "Bearer");
}

// Unlike the workspace fetch, this call reports only the status even when the body has a message.
TEST_F(APIClientTest, RealtimeTokenFailureDoesNotReadTheBody)
{
    reply = FixtureResponse::json(403, R"({"message":"Realtime is off"})");
    const auto result = await<RealtimeToken>([&](auto done) { client().fetchRealtimeToken(done); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->description(), "Request failed with status 403");
    EXPECT_EQ(server.requests[0].path(), "/api/v1/realtime-token");
}

TEST_F(APIClientTest, PushSucceedsBelow300AndSendsItemsAndColumns)
{
    CardData item;
    item.id = "cpu";
    item.title = "CPU";
    item.setValue(CardValue::number(42));
    // 204 succeeds with an empty error, while 300 fails, so success means a status below 300.
    reply = FixtureResponse::text(204, "");
    EXPECT_EQ(awaitPush("feed", { item }, 2), std::make_pair(true, std::string()));
    reply = FixtureResponse::text(300, "");
    EXPECT_EQ(awaitPush("feed", {}, 1), std::make_pair(false, std::string("Push failed with status 300")));

    ASSERT_EQ(server.requests.size(), 2);
    const FixtureRequest &request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), "/api/v1/cards/feed/data");
    EXPECT_EQ(request.header("Authorization"), "Bearer account-token");
    const Json body = bodyOf(request);
    EXPECT_EQ(body["columns"], 2);
    ASSERT_EQ(body["items"].size(), 1);
    // Each item goes out exactly as its toDictionary form, next to the columns value.
    EXPECT_EQ(body["items"][0], item.toDictionary());
    // An empty list is sent as [], not dropped or null.
    EXPECT_EQ(bodyOf(server.requests[1])["items"], Json::array());
}

TEST_F(APIClientTest, AnItemThatCannotBeWrittenSendsNothing)
{
    CardData item;
    item.title = "Load";
    // An infinite number has no JSON form, so the push fails before any request is made.
    item.setValue(CardValue::number(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(awaitPush("feed", { item }, 1).first);
    EXPECT_TRUE(server.requests.isEmpty());
}

// One result comes back per payload, in order. A payload with an empty identifier fails locally
// with no request and no cardId, and the others are PUT under their identifier with the payload's
// dictionary as the body.
TEST_F(APIClientTest, SyncCardsSkipsAPayloadWithoutIdentifier)
{
    std::vector<CardSyncPayload> payloads(3);
    payloads[0].name = "Feed";
    payloads[0].source = "push";
    payloads[0].identifier = "feed";
    payloads[1].name = "No id";
    payloads[1].source = "remote";
    payloads[1].identifier = "";
    payloads[2].name = "Build";
    payloads[2].source = "push";
    payloads[2].identifier = "build";
    reply = FixtureResponse::json(200, kCard);
    std::optional<std::vector<SyncResult>> results;
    client().syncCards("ws-1", payloads, [&](std::vector<SyncResult> r) { results = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return results.has_value(); }));
    ASSERT_EQ(results->size(), 3);
    EXPECT_TRUE((*results)[0].success);
    EXPECT_EQ((*results)[0].cardId, "feed");
    EXPECT_EQ((*results)[1].cardName, "No id");
    EXPECT_FALSE((*results)[1].success);
    EXPECT_EQ((*results)[1].error, "Missing card identifier");
    EXPECT_FALSE((*results)[1].cardId);
    EXPECT_TRUE((*results)[2].success);

    // Two requests for three payloads: the middle one never reached the server.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].method, "PUT");
    EXPECT_EQ(server.requests[0].path(), "/api/v1/workspaces/ws-1/cards/feed");
    EXPECT_EQ(bodyOf(server.requests[0]), payloads[0].dictionary());
    EXPECT_EQ(server.requests[1].path(), "/api/v1/workspaces/ws-1/cards/build");

    // An empty list answers too, with nothing.
    results.reset();
    // An empty payload list still calls back, with an empty vector.
    client().syncCards("ws-1", {}, [&](std::vector<SyncResult> r) { results = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return results.has_value(); }));
    EXPECT_TRUE(results->empty());
}

// Ids are percent-encoded as a single path segment, so "/", "?" and "#" cannot split the path. "%"
// becomes "%25", so an already escaped "%2F" is not read as a slash, while plain characters such
// as "-" stay as they are. ".", ".." and "" are refused with "Invalid identifier" by all three
// calls.
TEST_F(APIClientTest, IdsAreOneSegment)
{
    struct Case
    {
        std::string id;
        std::optional<QByteArray> segment; // nullopt: refused before sending
    };
    const Case cases[] = {
        { "a/b", QByteArray("a%2Fb") },        { "x?y#z", QByteArray("x%3Fy%23z") },
        { "%2F", QByteArray("%252F") },        { "build-status", QByteArray("build-status") },
        { "..", std::nullopt },                { ".", std::nullopt },
        { "", std::nullopt },
    };
    reply = FixtureResponse::json(200, kCard);
    CardSyncPayload payload;
    payload.name = "Feed";
    payload.source = "push";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared per case so the request count belongs to this id only.
        server.requests.clear();
        const auto update = await<APICardResponse>([&](auto done) { client().updateCard("ws", c.id, payload, done); });
        const auto cards = await<APICardsResponse>([&](auto done) { client().fetchWorkspaceCards(c.id, done); });
        const auto pushed = awaitPush(c.id, {}, 1);
        if (!c.segment) {
            EXPECT_EQ(update.failure->description(), "Invalid identifier");
            EXPECT_EQ(cards.failure->description(), "Invalid identifier");
            EXPECT_EQ(pushed.second, "Invalid identifier");
            EXPECT_TRUE(server.requests.isEmpty());
            continue;
        }
        ASSERT_EQ(server.requests.size(), 3);
        // target is the raw request target, where the escapes are still visible; path() would not
        // show them.
        EXPECT_EQ(server.requests[0].target, "/api/v1/workspaces/ws/cards/" + *c.segment);
        EXPECT_EQ(server.requests[1].target, "/api/v1/workspaces/" + *c.segment + "/cards");
        EXPECT_EQ(server.requests[2].target, "/api/v1/cards/" + *c.segment + "/data");
    }
}

TEST_F(APIClientTest, AuthorizationDoesNotFollowARedirectToAnotherHost)
{
    // The workspace list answers a 307 to the same fixture server addressed under the host name
    // "localhost", and any other path answers an empty list.
    server.handler = [this](const FixtureRequest &request) {
        if (request.path() == "/api/v1/workspaces")
            return FixtureResponse::redirect(307, server.url("/moved", "localhost").toUtf8());
        return FixtureResponse::json(200, R"({"data":[]})");
    };
    const auto result = await<WorkspacesResponse>([&](auto done) { client().fetchWorkspaces(done); });
    ASSERT_EQ(server.requests.size(), 2);
    // The first request carries the token; the redirected one reaches the server without it.
    EXPECT_TRUE(server.requests[0].header("Authorization"));
    EXPECT_FALSE(server.requests[1].header("Authorization"));
}

TEST_F(APIClientTest, WithoutABaseURLNothingIsSent)
{
    // Set before the first client() call; an empty URL makes every call fail with "Cloud service
    // not configured" and send nothing.
    baseURL = QUrl();
    const auto result = await<WorkspacesResponse>([&](auto done) { client().fetchWorkspaces(done); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->description(), "Cloud service not configured");
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace
} // namespace quillpane
