/*
 * Drives HTTP actions through the executor fixture, whose local server records each request. The
 * fixture's reply sets the response, workerPort chooses which port counts as the cloud worker, and
 * accountToken feeds the token used for pushed cards. Table tests check which failure message each
 * bad setup gives and whether the request still went out, and which Authorization header is
 * attached in each case. Others check that card credentials stay on the card's origin, that action
 * credentials go elsewhere only after allowCredentials, how substituted values are encoded into
 * URLs, and the refusals of non-HTTP schemes and line breaks in headers. The rest cover the
 * request's method, body and content type, and the result message, refresh and notification.
 */
#include "actions/ExecutorFixture.h"

#include "model/Base64.h"
#include "model/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quillpane;
using namespace quillpane::test;

namespace {

using ActionExecutorTest = ExecutorFixture;

// The item title holds path, query and fragment separators on purpose. URL substitution must
// encode them, as SubstitutedValuesCannotReshapeTheURL expects.
ActionContext contextFor(const CardConfig &config, std::map<std::string, std::string> inputs = {})
{
    CardData item;
    item.id = "i1";
    item.title = "a/../b?x#y";
    return ActionContext::make(config, item, std::move(inputs));
}

TEST_F(ActionExecutorTest, FailureTable)
{
    struct Case
    {
        const char *name;
        std::function<void(CardAction &, CardConfig &)> setUp;
        std::string message;
        bool prefixOnly = false;
        bool sent = false; // whether the action's request went out
    };
    const QString ok = url("/ok");
    // Only http404 and http500 reach the server. Every other case fails before sending. An unknown
    // variable stays as written and makes the URL invalid. A bare name such as "deploy" fails the
    // HTTPS rule. The scheme check runs before header validation, so a CR/LF header on a
    // plain-HTTP URL still reports the HTTPS refusal. Only objects and arrays serialize as bodies:
    // a string, a null or a NaN inside an object fail.
    const std::vector<Case> cases = {
        { "noURL", [](CardAction &a, CardConfig &) { a.exec.url.reset(); }, "No URL specified" },
        { "emptyURL", [](CardAction &a, CardConfig &) { a.exec.url = ""; }, "Invalid URL: " },
        { "spaceInURL", [](CardAction &a, CardConfig &) { a.exec.url = "https://exa mple.test/"; },
          "Invalid URL: https://exa mple.test/" },
        { "unknownVariableStaysAsWritten", [](CardAction &a, CardConfig &) { a.exec.url = "https://h.test/${nope}"; },
          "Invalid URL: https://h.test/${nope}" },
        { "plainHTTPElsewhere", [](CardAction &a, CardConfig &) { a.exec.url = "http://example.test/x"; },
          "Connection must use HTTPS" },
        { "bareName", [](CardAction &a, CardConfig &) { a.exec.url = "deploy"; }, "Connection must use HTTPS" },
        { "http404", [this](CardAction &, CardConfig &) { reply = FixtureResponse::text(404, "nope"); },
          "HTTP 404", false, true },
        { "http500", [this](CardAction &, CardConfig &) { reply = FixtureResponse::text(500, ""); }, "HTTP 500",
          false, true },
        { "httpsRuleBeforeHeaders",
          [](CardAction &a, CardConfig &) {
              a.exec.url = "http://example.test/x";
              a.exec.headers = std::map<std::string, std::string> { { "X-A", "a\r\nb" } };
          },
          "Connection must use HTTPS" },
        { "transport",
          [](CardAction &a, CardConfig &) {
              // Nothing listens on the free port, so the connection itself fails and the executor
              // reports a fixed message.
              a.exec.url = "http://127.0.0.1:" + std::to_string(freePort()) + "/x";
          },
          "Could not connect to the server." },
        { "actionToken",
          [this](CardAction &, CardConfig &c) {
              // A pushed card whose action goes to the worker needs the account token. Without
              // one, the run fails before sending.
              c = pushCard();
              workerPort = server.serverPort();
              accountToken.reset();
          },
          "Quillpane action auth failed: Not authenticated with Quillpane" },
        { "oauth2",
          [this](CardAction &, CardConfig &c) {
              c.authType = AuthType::oauth2;
              // The token endpoint points at the fixture server, which answers it with the default
              // "ok" text. The failure keeps the "OAuth2 auth failed: " prefix followed by detail.
              c.oauth2Config = OAuth2Config { url("/token").toStdString(), "client", {}, {} };
          },
          "OAuth2 auth failed: ", true },
        { "scalarBody", [](CardAction &a, CardConfig &) { a.exec.body = AnyCodable("${card.name}"); },
          "Failed to serialize body: ", true },
        { "nullBody", [](CardAction &a, CardConfig &) { a.exec.body = AnyCodable(); },
          "Failed to serialize body: ", true },
        { "nonFiniteNumber",
          [](CardAction &a, CardConfig &) {
              a.exec.body = AnyCodable(AnyCodable::Object { { "x", AnyCodable(std::nan("")) } });
          },
          "Failed to serialize body: ", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        reply = FixtureResponse::text(200, "ok");
        // Reset for each case, so only cases that set workerPort treat the fixture server as the
        // worker.
        workerPort = -2;
        // Restored each time because the actionToken case clears it.
        accountToken = "acct";
        CardAction action = httpAction(ok);
        action.result = ActionResult { "Done!", std::nullopt, std::nullopt };
        CardConfig config = pullCard(ok);
        c.setUp(action, config);
        const ActionOutcome outcome = run(action, contextFor(config));
        EXPECT_TRUE(outcome.failed);
        ASSERT_TRUE(outcome.message);
        // Prefix cases must also carry some detail after the prefix, not just the bare prefix.
        if (c.prefixOnly) {
            EXPECT_EQ(outcome.message->substr(0, c.message.size()), c.message) << *outcome.message;
            EXPECT_GT(outcome.message->size(), c.message.size());
        } else {
            EXPECT_EQ(*outcome.message, c.message);
        }
        // Only requests to the action's own path count, so token fetches made while preparing the
        // run do not.
        int toAction = 0;
        for (const FixtureRequest &r : server.requests)
            toAction += r.path() == "/ok" ? 1 : 0;
        EXPECT_EQ(toAction, c.sent ? 1 : 0);
    }
}

TEST_F(ActionExecutorTest, AutomaticAuthorizationTable)
{
    struct Case
    {
        const char *name;
        std::function<void(CardAction &, CardConfig &)> setUp;
        std::optional<QByteArray> expected;
    };
    const QString target = url("/act");
    // Builds the expected header as "Basic " plus base64 of "user:password". An empty password
    // still yields "u:".
    const auto basic = [](const char *user, const char *password) {
        return QByteArray("Basic ") + QByteArray::fromStdString(base64::encode(std::string(user) + ":" + password));
    };
    // An action header named "authorization" in any case replaces automatic auth, and its value is
    // substituted: "Token ${input.k}" becomes "Token key". When actionAuth is set, it overrides
    // the card's own auth. With oauth2 or an empty bearer it sends nothing and does not fall back
    // to the card. With type none it falls back to the card's credentials. A pushed card gets the
    // action token only when the action targets the worker, and never its own bearer token.
    const std::vector<Case> cases = {
        { "cardBearer", [](CardAction &, CardConfig &c) { c.authType = AuthType::bearer; c.bearerToken = "card-t"; },
          QByteArray("Bearer card-t") },
        { "cardBasic",
          [](CardAction &, CardConfig &c) {
              c.authType = AuthType::basic;
              c.basicUsername = "u";
              c.basicPassword = "";
          },
          basic("u", "") },
        { "lowerCaseHeaderWins",
          [](CardAction &a, CardConfig &c) {
              c.authType = AuthType::bearer;
              c.bearerToken = "card-t";
              a.exec.headers = std::map<std::string, std::string> { { "authorization", "Token ${input.k}" } };
          },
          QByteArray("Token key") },
        { "actionAuthBearer",
          [](CardAction &, CardConfig &c) {
              c.authType = AuthType::bearer;
              c.bearerToken = "card-t";
              c.actionAuth = ActionAuthConfig { AuthType::bearer, {}, {}, "act-t" };
          },
          QByteArray("Bearer act-t") },
        { "actionAuthBasic",
          [](CardAction &, CardConfig &c) { c.actionAuth = ActionAuthConfig { AuthType::basic, "me", "pw", {} }; },
          basic("me", "pw") },
        { "actionAuthOAuth2SendsNone",
          [](CardAction &, CardConfig &c) {
              c.authType = AuthType::bearer;
              c.bearerToken = "card-t";
              c.actionAuth = ActionAuthConfig { AuthType::oauth2, {}, {}, {} };
          },
          std::nullopt },
        { "actionAuthEmptyBearerSendsNone",
          [](CardAction &, CardConfig &c) {
              c.authType = AuthType::bearer;
              c.bearerToken = "card-t";
              c.actionAuth = ActionAuthConfig { AuthType::bearer, {}, {}, "" };
          },
          std::nullopt },
        { "actionAuthNoneFallsThrough",
          [](CardAction &, CardConfig &c) {
              c.authType = AuthType::bearer;
              c.bearerToken = "card-t";
              c.actionAuth = ActionAuthConfig { AuthType::none, {}, {}, "x" };
          },
          QByteArray("Bearer card-t") },
        { "pushCardOnWorkerGetsActionToken",
          [this](CardAction &, CardConfig &c) {
              c = pushCard();
              workerPort = server.serverPort();
          },
          QByteArray("Bearer act-tok") },
        { "pushCardElsewhereGetsNone",
          [](CardAction &, CardConfig &c) {
              c = pushCard();
              c.authType = AuthType::bearer;
              c.bearerToken = "never";
          },
          std::nullopt },
        { "lowerCaseHeaderSuppressesActionToken",
          [this](CardAction &a, CardConfig &c) {
              c = pushCard();
              workerPort = server.serverPort();
              a.exec.headers = std::map<std::string, std::string> { { "authorization", "Mine" } };
          },
          QByteArray("Mine") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        workerPort = -2;
        CardAction action = httpAction(target);
        CardConfig config = pullCard(url("/data"));
        c.setUp(action, config);
        // Every case supplies input k, used by the header cases that substitute ${input.k}.
        const ActionOutcome outcome = run(action, contextFor(config, { { "k", "key" } }));
        EXPECT_FALSE(outcome.failed) << outcome.message.value_or("");
        const QList<FixtureRequest> sent = actionRequests();
        ASSERT_EQ(sent.size(), 1);
        // std::nullopt here means the request carried no Authorization header at all.
        EXPECT_EQ(sent.front().header("Authorization"), c.expected);
    }
}

TEST_F(ActionExecutorTest, CardCredentialsGoOnlyToTheCardsOrigin)
{
    // A second server on another port stands in for a different origin.
    FixtureHTTPServer other { [](const FixtureRequest &) { return FixtureResponse::text(200, "ok"); } };
    ASSERT_TRUE(other.start());
    struct Case
    {
        const char *name;
        QString actionURL;
        bool credentialsSent;
    };
    // Origins compare scheme, host name as written and port. A different path or query on the
    // card's own server still gets credentials, while "localhost" counts as a different host from
    // the address the fixture's url uses.
    const std::vector<Case> cases = {
        { "samePortPathAndQuery", url("/elsewhere?x=1"), true },
        { "otherPort", other.url("/act"), false },
        { "otherHostName", url("/act", "localhost"), false },
    };
    // Both credential kinds must obey the same origin rule.
    for (const AuthType kind : { AuthType::bearer, AuthType::basic }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == AuthType::bearer ? " bearer" : " basic"));
            server.requests.clear();
            other.requests.clear();
            CardConfig config = pullCard(url("/data"));
            config.authType = kind;
            config.bearerToken = "card-t";
            config.basicUsername = "u";
            config.basicPassword = "p";
            const ActionOutcome outcome = run(httpAction(c.actionURL), contextFor(config));
            const QList<FixtureRequest> sent = server.requests + other.requests;
            if (QUrl(c.actionURL).host() == "localhost" && sent.isEmpty())
                continue; // localhost resolved to ::1, where nothing listens; no credentials either way
            ASSERT_EQ(sent.size(), 1) << outcome.message.value_or("");
            EXPECT_EQ(sent.front().header("Authorization").has_value(), c.credentialsSent);
        }
    }
}

TEST_F(ActionExecutorTest, ActionCredentialsGoElsewhereOnlyWithTheUsersLeave)
{
    FixtureHTTPServer other { [](const FixtureRequest &) { return FixtureResponse::text(200, "ok"); } };
    ASSERT_TRUE(other.start());
    // The pushed card has no data URL of its own, so this origin is foreign to it and its action
    // credentials need the user's leave.
    const URLOrigin serverOrigin = *URLOrigin::of(QUrl(url("/")));
    // A pushed card's action whose URL comes whole from the item's value.
    CardConfig pushed = pushCard();
    pushed.actionAuth = ActionAuthConfig { AuthType::bearer, {}, {}, "act-t" };
    CardData item;
    item.id = "i";
    // The whole action URL comes from the item's value through ${item.value}.
    item.value = CardValue::text(url("/act").toStdString());
    const ActionContext context = ActionContext::make(pushed, item);
    const CardAction action = httpAction("${item.value}");

    // Not allowed yet: asked about, and nothing is sent.
    EXPECT_EQ(executor->credentialsNeedingLeave(action, context), serverOrigin);
    // The run fails with a message naming the origin, and no request is sent.
    ActionOutcome outcome = run(action, context);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.message, "Not sent: the card's credentials were not allowed for " + serverOrigin.text());
    EXPECT_TRUE(actionRequests().isEmpty());

    // Allowed for this card and origin: sent, and not asked again.
    executor->allowCredentials(pushed.id, serverOrigin);
    EXPECT_EQ(executor->credentialsNeedingLeave(action, context), std::nullopt);
    outcome = run(action, context);
    EXPECT_FALSE(outcome.failed) << outcome.message.value_or("");
    ASSERT_EQ(actionRequests().size(), 1);
    EXPECT_EQ(actionRequests().front().header("Authorization"), "Bearer act-t");

    struct Case
    {
        const char *name;
        std::function<void(CardAction &, ActionContext &)> change;
        bool asks;
    };
    // Asked: another port on the same host, or another card id with the allowed origin. Not asked:
    // the card's own data origin, the worker, an action that sets its own Authorization header, or
    // actionAuth with an empty bearer that sends no credentials.
    const std::vector<Case> cases = {
        { "anotherPortOfTheHost", [&](CardAction &a, ActionContext &) { a.exec.url = other.url("/act").toStdString(); },
          true },
        { "anotherCard",
          [](CardAction &, ActionContext &c) {
              c.cardId = *Uuid::parse("00000000-0000-4000-8000-000000000001");
              c.cardConfig.id = c.cardId;
          },
          true },
        { "theCardsOwnOrigin",
          [&](CardAction &a, ActionContext &c) {
              // Both ids are set in one chain so the context and its card config agree on the new
              // card.
              c.cardId = c.cardConfig.id = *Uuid::parse("00000000-0000-4000-8000-000000000002");
              c.cardConfig.url = other.url("/data").toStdString();
              a.exec.url = other.url("/act").toStdString();
          },
          false },
        { "theCloudWorkerHost",
          [&](CardAction &a, ActionContext &) {
              a.exec.url = other.url("/act").toStdString();
              workerPort = other.serverPort();
          },
          false },
        { "itsOwnAuthorizationHeader",
          [&](CardAction &a, ActionContext &) {
              a.exec.url = other.url("/act").toStdString();
              a.exec.headers = std::map<std::string, std::string> { { "Authorization", "Mine" } };
          },
          false },
        { "noActionCredentials",
          [&](CardAction &a, ActionContext &c) {
              a.exec.url = other.url("/act").toStdString();
              c.cardConfig.actionAuth = ActionAuthConfig { AuthType::bearer, {}, {}, "" };
          },
          false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset each time because theCloudWorkerHost case moves the worker to the other server.
        workerPort = -2;
        CardAction changed = action;
        ActionContext changedContext = context;
        c.change(changed, changedContext);
        EXPECT_EQ(executor->credentialsNeedingLeave(changed, changedContext).has_value(), c.asks);
        other.requests.clear();
        run(changed, changedContext);
        // The main server's requests are not cleared, so the earlier allowed request is always
        // counted once. A case that sends adds one more, making 2.
        EXPECT_EQ(other.requests.size() + actionRequests().size(), c.asks ? 1 : 2);
    }
}

TEST_F(ActionExecutorTest, SubstitutedValuesCannotReshapeTheURL)
{
    struct Case
    {
        const char *name;
        QString urlTemplate;
        std::string expectedTarget;
    };
    // Substituted values are percent-encoded as data. '/', '?', '#', '&', '=', space and '%'
    // cannot add path segments or query fields, and "été" goes out as its UTF-8 bytes.
    const std::vector<Case> cases = {
        { "pathSegment", url("/act/${item.title}"), "/act/a%2F..%2Fb%3Fx%23y" },
        { "query", url("/act?q=${input.q}&n=${card.name}"), "/act?q=1%262%3D3%20%25&n=Build%20Card" },
        { "unicode", url("/act/${input.u}"), "/act/%C3%A9t%C3%A9" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        CardConfig config = pullCard(url("/"));
        config.name = "Build Card";
        const ActionOutcome outcome =
            run(httpAction(c.urlTemplate), contextFor(config, { { "q", "1&2=3 %" }, { "u", "été" } }));
        EXPECT_FALSE(outcome.failed) << outcome.message.value_or("");
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.front().target.toStdString(), c.expectedTarget);
    }

    // One variable forming the whole URL is the URL.
    server.requests.clear();
    // A single variable that forms the whole URL is taken as the URL itself, so its path and query
    // arrive unencoded.
    const ActionOutcome whole =
        run(httpAction("${input.target}"), contextFor(pullCard(url("/")), { { "target", url("/full?a=b").toStdString() } }));
    EXPECT_FALSE(whole.failed) << whole.message.value_or("");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.front().target, "/full?a=b");
}

TEST_F(ActionExecutorTest, OnlyHTTPSchemesAreOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("x");
    struct Case
    {
        const char *name;
        std::string url;
        std::string message;
    };
    // Hosts without a local name fail the HTTPS rule. With "localhost", the plain-transport rule
    // passes and the non-HTTP scheme is then refused as an invalid URL.
    const std::vector<Case> cases = {
        { "fileNoHost", "file://" + file.toStdString(), "Connection must use HTTPS" },
        { "fileLocalhost", "file://localhost" + file.toStdString(), "Invalid URL: file://localhost" + file.toStdString() },
        { "ftpLocalhost", "ftp://localhost/x", "Invalid URL: ftp://localhost/x" },
        { "dataScheme", "data:text/plain,hi", "Connection must use HTTPS" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardAction action = httpAction(QString::fromStdString(c.url), "put");
        // A PUT with a body to a file URL could create the file, so its absence shows nothing was
        // written.
        action.exec.body = AnyCodable(AnyCodable::Object { { "a", AnyCodable(1) } });
        const ActionOutcome outcome = run(action, contextFor(pullCard(url("/"))));
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(ActionExecutorTest, LineBreaksInHeadersSendNothing)
{
    struct Case
    {
        const char *name;
        std::string header;
        std::string value;
    };
    // Line breaks from a substituted input, line breaks and NUL in a literal value, and a line
    // break in a header name each refuse the whole request. The message names the header as
    // written.
    const std::vector<Case> cases = {
        { "crlfInValue", "X-Note", "${input.v}" },
        { "lfInLiteralValue", "X-Note", "a\nb" },
        { "nulInValue", "X-Note", std::string("a\0b", 3) },
        { "lfInName", "X-Evil\nHost", "x" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        CardAction action = httpAction(url("/act"));
        action.exec.headers = std::map<std::string, std::string> { { c.header, c.value } };
        const ActionOutcome outcome =
            run(action, contextFor(pullCard(url("/")), { { "v", "ok\r\nX-Injected: 1" } }));
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.message, "Invalid header: " + c.header);
        EXPECT_TRUE(server.requests.empty());
    }
}

TEST_F(ActionExecutorTest, LocalHostsMayUsePlainHTTP)
{
    // Three loopback spellings. Only the HTTPS refusal is excluded, since "localhost" may resolve
    // to an address where the fixture does not listen.
    for (const char *host : { "127.0.0.1", "localhost", "[::1]" }) {
        SCOPED_TRACE(host);
        const QString target = QStringLiteral("http://%1:%2/act").arg(host).arg(server.serverPort());
        const ActionOutcome outcome = run(httpAction(target), contextFor(pullCard(url("/"))));
        // Sent: whatever happens next, it is not the HTTPS refusal.
        EXPECT_NE(outcome.message, "Connection must use HTTPS");
    }
    // At least one spelling must actually reach the fixture server.
    EXPECT_FALSE(actionRequests().empty());
}

TEST_F(ActionExecutorTest, WorkerAnswering401FailsWithoutRetry)
{
    // Making the fixture the worker means the pushed card's action carries the account-derived
    // action token.
    workerPort = server.serverPort();
    reply = FixtureResponse::json(401, "{}");
    const ActionOutcome outcome = run(httpAction(url("/act")), contextFor(pushCard()));
    EXPECT_EQ(outcome, ActionOutcome::failure("HTTP 401"));
    EXPECT_EQ(actionRequests().size(), 1);
    // One token fetch and one action request: a 401 is reported as it is, with no new token and no
    // second attempt.
    EXPECT_EQ(tokenRequests(), 1);
}

TEST_F(ActionExecutorTest, RequestShape)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> method;
        std::optional<AnyCodable> body;
        std::optional<std::string> contentType; // the action's own
        QByteArray expectedMethod;
        QByteArray expectedBody;
        std::optional<QByteArray> expectedContentType;
    };
    // Object keys are sent as written and only string values are substituted, so "${card.name}"
    // stays a literal key while "${input.k}" becomes "key".
    const AnyCodable object(AnyCodable::Object { { "${card.name}", AnyCodable("${input.k}") }, { "n", AnyCodable(2) } });
    // Without a method the request is POST, and a lower-case method is sent upper-case. A GET may
    // carry a body. A body defaults to application/json unless the action gives its own
    // content-type header in any letter case. Without a body no content type is sent.
    const std::vector<Case> cases = {
        { "defaultPost", std::nullopt, std::nullopt, std::nullopt, "POST", "", std::nullopt },
        { "lowerCasePatch", "patch", std::nullopt, std::nullopt, "PATCH", "", std::nullopt },
        { "getWithBody", "GET", object, std::nullopt, "GET", R"({"${card.name}":"key","n":2})",
          QByteArray("application/json") },
        { "ownContentType", "put", AnyCodable(AnyCodable::Array { AnyCodable(1) }), "text/plain", "PUT", "[1]",
          QByteArray("text/plain") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        CardAction action = httpAction(url("/act"), c.method);
        action.exec.body = c.body;
        if (c.contentType)
            action.exec.headers = std::map<std::string, std::string> { { "content-type", *c.contentType } };
        EXPECT_FALSE(run(action, contextFor(pullCard(url("/")), { { "k", "key" } })).failed);
        ASSERT_EQ(server.requests.size(), 1);
        const FixtureRequest &sent = server.requests.front();
        EXPECT_EQ(sent.method, c.expectedMethod);
        EXPECT_EQ(sent.body, c.expectedBody);
        EXPECT_EQ(sent.header("Content-Type"), c.expectedContentType);
    }
}

TEST_F(ActionExecutorTest, ResultMessageRefreshAndNotification)
{
    PushNotification note;
    note.title = "Deployed";
    struct Case
    {
        const char *name;
        FixtureResponse response;
        std::optional<bool> refresh;
        ActionOutcome expected;
        bool refreshes;
    };
    // A 204 still succeeds with the configured message. Failures refresh too unless refresh is
    // false, and only false stops the refresh.
    const std::vector<Case> cases = {
        { "204WithMessage", FixtureResponse::text(204, ""), std::nullopt, ActionOutcome::success("Done!"), true },
        { "refreshFalse", FixtureResponse::text(200, "x"), false, ActionOutcome::success("Done!"), false },
        { "failureStillRefreshes", FixtureResponse::text(404, "x"), std::nullopt, ActionOutcome::failure("HTTP 404"),
          true },
        { "failureRefreshFalse", FixtureResponse::text(500, ""), false, ActionOutcome::failure("HTTP 500"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        refreshed.clear();
        notified.clear();
        refreshFinished = false;
        reply = c.response;
        CardAction action = httpAction(url("/act"));
        action.result = ActionResult { "Done!", c.refresh, note };
        const CardConfig config = pullCard(url("/"));
        EXPECT_EQ(run(action, contextFor(config)), c.expected);
        EXPECT_EQ(refreshed.size(), c.refreshes ? 1u : 0u);
        if (c.refreshes) {
            EXPECT_EQ(refreshed.front(), config.id);
            // The refresh had already finished when the outcome was delivered.
            EXPECT_TRUE(refreshFinishedAtOutcome);
        }
        // The notification is posted in every case, failures included.
        EXPECT_EQ(notified, std::vector<std::string> { "Deployed" });
    }

    // Without a result the card is refreshed and no message comes back.
    refreshed.clear();
    reply = FixtureResponse::text(200, "x");
    // With no result configured, the outcome carries no message but the card is still refreshed
    // once.
    EXPECT_EQ(run(httpAction(url("/act")), contextFor(pullCard(url("/")))), ActionOutcome::success());
    EXPECT_EQ(refreshed.size(), 1u);
}

} // namespace
