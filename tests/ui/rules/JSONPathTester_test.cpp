/*
 * Tests the JSON path tester: its request building for each auth type, its formatting of extracted
 * values, and the live dialog fetching from a local fixture HTTP server. The fixture opens a view
 * on a shared session and OAuth2 token manager, records each path handed to the use callback in
 * `used` and counts dismissals. The server answers every request with the current `reply`, so a
 * test can swap the reply between refreshes. Checks on fetched data come only after `settled()`
 * reports that the model has stopped loading.
 */
#include "ui/rules/JSONPathTestView.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FixtureHTTPServer.h"
#include "ui/config/FormHelpers.h"
#include "ui/widgets/PlainSymbolButton.h"

#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::waitUntil;

namespace {

// Builds a request for a fixed URL and keeps only its Authorization header, giving nullopt when
// none was set; `token` is passed through as the OAuth2 token.
std::optional<QByteArray> authorization(const JSONPathTestInputs &inputs, std::optional<std::string> token = {})
{
    return jsonPathTest::buildRequest(QUrl("https://example.com/x"), inputs, token).value("Authorization");
}

// Default inputs that differ only in auth type, so each case sets just the fields it needs.
JSONPathTestInputs withAuth(AuthType type)
{
    JSONPathTestInputs inputs;
    inputs.authType = type;
    return inputs;
}

class JsonPathTesterTest : public ::testing::Test
{
protected:
    // Replaces any view already held in `view`, destroying it, while `used` and `dismissed` keep
    // counting across opens within one test.
    JSONPathTestView &open(const std::string &url, std::string path = {})
    {
        JSONPathTestInputs inputs;
        inputs.url = url;
        inputs.jsonPath = std::move(path);
        view = std::make_unique<JSONPathTestView>(
            JSONPathTestModel::Services::on(session, oauth2, &parseEditorURL), std::move(inputs),
            [this](const std::string &p) { used.push_back(p); }, [this] { ++dismissed; });
        view->show();
        return *view;
    }

    // Polls until the model is no longer loading; a false result means the wait gave up, so
    // callers assert on it.
    bool settled() { return waitUntil([&] { return !view->model().isLoading(); }); }

    // Key `b` comes before `a` here, so a sorted pane shows the reordering; `b.n` is whole, `b.f`
    // fractional, and `s` holds markup that must stay literal text.
    FixtureResponse reply = FixtureResponse::json(200, R"({"b":{"n":7,"f":7.5},"a":[1,2],"s":"<b>hi</b>"})");
    // The handler ignores the request and returns `reply` as it stands when called, so later
    // assignments to `reply` change later answers.
    FixtureHTTPServer server { [this](const FixtureRequest &) { return reply; } };
    // Members are initialised in declaration order: the server exists before it is started, and
    // session, secrets and clock exist before `oauth2` binds them.
    bool listening = server.start();
    SecureURLSession session;
    FakeSecretStore secrets;
    FakeClock clock;
    OAuth2TokenManager oauth2 { session, secrets, clock };
    std::unique_ptr<JSONPathTestView> view;
    std::vector<std::string> used;
    int dismissed = 0;
};

} // namespace

TEST(JsonPathTesterLogicTest, RequestHeaders)
{
    JSONPathTestInputs basic = withAuth(AuthType::basic);
    basic.basicUsername = "user";
    // An empty password still yields a Basic header, encoding "user:" with the trailing colon.
    basic.basicPassword = "";
    // A copy of the basic inputs without a username, which the table expects to produce no header.
    JSONPathTestInputs noUser = basic;
    noUser.basicUsername = "";
    JSONPathTestInputs bearer = withAuth(AuthType::bearer);
    bearer.bearerToken = "tok";
    JSONPathTestInputs custom = bearer;
    // The nameless header is dropped and the named Authorization header replaces the bearer token.
    custom.headers = { { Uuid::random(), "", "skipped" }, { Uuid::random(), "Authorization", "Custom 1" } };
    const struct
    {
        JSONPathTestInputs inputs;
        std::optional<std::string> token;
        std::optional<QByteArray> expected;
    } cases[] = {
        { withAuth(AuthType::none), std::nullopt, std::nullopt },
        { basic, std::nullopt, "Basic " + QByteArray("user:").toBase64() },
        { noUser, std::nullopt, std::nullopt },
        { bearer, std::nullopt, "Bearer tok" },
        { withAuth(AuthType::bearer), std::nullopt, std::nullopt },
        { withAuth(AuthType::oauth2), std::nullopt, std::nullopt }, // a new card: no token asked
        { withAuth(AuthType::oauth2), "abc", "Bearer abc" },
        { custom, std::nullopt, "Custom 1" }, // a custom Authorization wins
    };
    for (const auto &c : cases)
        EXPECT_EQ(authorization(c.inputs, c.token), c.expected);
    // With the custom inputs, the request is a GET with a 30 s timeout and exactly one header,
    // because the nameless entry is skipped and the bearer header is replaced.
    const URLRequest request = jsonPathTest::buildRequest(QUrl("https://e.com"), custom, std::nullopt);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeout, std::chrono::milliseconds(30000));
    EXPECT_EQ(request.headers.size(), 1);
}

// Whole numbers print without decimals and fractions round to two (3.14159 gives 3.14), while
// every list element gets two decimals and an empty list gives an empty string.
TEST(JsonPathTesterLogicTest, FormattedValues)
{
    using R = JSONPathResult;
    const struct
    {
        R result;
        std::string shown;
    } cases[] = {
        { R { "number", 7.0 }, "7" },           { R { "number", 42.0 }, "42" },
        { R { "number", 7.5 }, "7.50" },        { R { "number", 3.14159 }, "3.14" },
        { R { "number", -0.5 }, "-0.50" },
        // Every number of a list has two decimals, whole or not.
        { R { "array", std::vector<double> { 5 } }, "5.00" },
        { R { "array", std::vector<double> { 1, 2.5, -3 } }, "1.00, 2.50, -3.00" },
        { R { "array", std::vector<double> { 1, 2 } }, "1.00, 2.00" },
        { R { "array", std::vector<double> {} }, "" },
        { R { "string", std::string("ok") }, "ok" },
        // Whole numbers beyond the 64-bit integers stay whole.
        { R { "number", 1e20 }, "100000000000000000000" },
        { R { "number", 9223372036854775808.0 }, "9223372036854775808" },
        { R { "number", -1e19 }, "-10000000000000000000" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(jsonPathTest::formatExtractedValue(c.result), c.shown);
}

TEST_F(JsonPathTesterTest, AFilledPathEvaluatesOnOpenAndEveryKeystroke)
{
    // A path given at open is evaluated as soon as the fetch finishes, with no button press.
    JSONPathTestView &v = open(server.url("/data").toStdString(), "$.b.n");
    EXPECT_EQ(v.size(), QSize(560, 620));
    EXPECT_EQ(v.windowModality(), Qt::WindowModal);
    ASSERT_TRUE(settled());
    EXPECT_EQ(v.model().extractedValue(), "7");
    EXPECT_EQ(v.model().extractedType(), "number");
    EXPECT_TRUE(v.valueBox()->isVisible());
    // Sorted keys, pretty-printed, as plain text.
    EXPECT_LT(v.responsePane()->toPlainText().indexOf("\"a\""), v.responsePane()->toPlainText().indexOf("\"b\""));
    EXPECT_EQ(v.responsePane()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(v.responsePane()->isReadOnly());

    const struct
    {
        const char *path;
        std::string value, type;
        bool error;
    } steps[] = {
        { "$.b.f", "7.50", "number", false },
        { "$.a", "1.00, 2.00", "array", false },
        { "$.a[", "", "", true },
        { "$.s", "<b>hi</b>", "string", false },
    };
    // Values are checked right after the keystrokes without waiting, so evaluation on each edit is
    // synchronous; an unfinished path clears the value and type, shows the error box and disables
    // Use.
    for (const auto &s : steps) {
        v.pathField()->clear();
        QTest::keyClicks(v.pathField(), s.path);
        EXPECT_EQ(v.model().extractedValue(), s.value) << s.path;
        EXPECT_EQ(v.model().extractedType(), s.type) << s.path;
        EXPECT_EQ(v.errorBox()->isVisible(), s.error) << s.path;
        EXPECT_EQ(v.useButton()->isEnabled(), !s.error) << s.path;
    }
    // The markup in `s` appears verbatim, so the value pane does not render HTML.
    EXPECT_EQ(v.valuePane()->toPlainText(), "<b>hi</b>");
    v.grab().save(artefact("json_path_tester.png"));

    // Cancel leaves the path alone.
    v.cancelButton()->click();
    EXPECT_TRUE(used.empty());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(JsonPathTesterTest, AnEmptyPathShowsTheHintAndUseWorksBeforeAnyFetch)
{
    // With no path, the hint shows and both Evaluate and Use stay disabled even after the body has
    // arrived.
    JSONPathTestView &v = open(server.url("/data").toStdString());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(v.hintBox()->isVisible());
    EXPECT_FALSE(v.evaluateButton()->isEnabled());
    EXPECT_FALSE(v.useButton()->isEnabled());

    // "a b" fails URL parsing, so the model reports "Invalid URL" at once and never starts
    // loading.
    JSONPathTestView &unparsed = open("a b");
    EXPECT_EQ(unparsed.model().rawResponse(), "Invalid URL");
    EXPECT_FALSE(unparsed.model().isLoading());
    QTest::keyClicks(unparsed.pathField(), "$.x");
    EXPECT_FALSE(unparsed.evaluateButton()->isEnabled());
    EXPECT_TRUE(unparsed.model().extractedValue().empty());
    // Without a body there is nothing to evaluate, yet Use still passes the typed path on and
    // dismisses; `dismissed` is 1 because only this second view was closed.
    ASSERT_TRUE(unparsed.useButton()->isEnabled());
    unparsed.useButton()->click();
    EXPECT_EQ(used, std::vector<std::string> { "$.x" });
    EXPECT_EQ(dismissed, 1);
}

TEST_F(JsonPathTesterTest, TheHttpsRule)
{
    // Loopback hosts may use plain HTTP, an upper-case HTTPS scheme passes the rule and then fails
    // to connect to an unused port, and a remote host over HTTP or with no scheme is refused with
    // the fixed message.
    const QString port = QString::number(server.serverPort());
    const struct
    {
        QString url;
        bool refused; // "Error: Connection must use HTTPS"
    } cases[] = {
        { "http://127.0.0.1:" + port + "/data", false },
        { "http://localhost:" + port + "/data", false },
        { "http://[::1]:" + port + "/data", false },
        // Passes the rule, then finds nothing listening.
        { "HTTPS://127.0.0.1:" + QString::number(quillpane::test::freePort()) + "/data", false },
        { "http://example.com/data", true },
        { "example.com/data", true },
    };
    for (const auto &c : cases) {
        JSONPathTestView &v = open(c.url.toStdString());
        // Each case settles first, so a connection failure shows up as a different message rather
        // than as a refusal.
        ASSERT_TRUE(settled()) << c.url.toStdString();
        EXPECT_EQ(v.model().rawResponse() == "Error: Connection must use HTTPS", c.refused)
            << c.url.toStdString() << " -> " << v.model().rawResponse();
    }
}

// A plain-HTTP remote URL is refused before the OAuth2 token is asked for.
TEST_F(JsonPathTesterTest, TheHttpsRuleComesBeforeTheOAuth2Token)
{
    // Built directly rather than through `open` so the inputs can carry an OAuth2 configuration
    // whose token endpoint is the fixture server.
    JSONPathTestInputs inputs;
    inputs.url = "http://example.com/data";
    inputs.authType = AuthType::oauth2;
    inputs.oauth2Config = OAuth2Config { server.url("/token").toStdString(), "client", std::nullopt, std::nullopt };
    inputs.oauth2CardId = Uuid::random();
    view = std::make_unique<JSONPathTestView>(JSONPathTestModel::Services::on(session, oauth2, &parseEditorURL),
                                              std::move(inputs), [](const std::string &) {}, [] {});
    view->show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->model().rawResponse(), "Error: Connection must use HTTPS");
    // A token asked for keeps the model loading until it is answered: none was.
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(JsonPathTesterTest, ErrorStatusesAreShownAndAFailedRefreshKeepsTheBody)
{
    // A 404 body is still parsed, and the path evaluates against it to "missing".
    reply = FixtureResponse::json(404, R"({"error":"missing"})");
    JSONPathTestView &v = open(server.url("/data").toStdString(), "$.error");
    ASSERT_TRUE(settled());
    EXPECT_EQ(v.model().extractedValue(), "missing");

    // A body that is not JSON is still shown raw, and the error message names the parse failure.
    reply = FixtureResponse::text(200, "not json");
    v.refreshButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(v.model().rawResponse(), "not json");
    EXPECT_EQ(v.model().errorMessage(), std::optional<std::string>("Invalid JSON: Could not parse JSON data"));

    reply = FixtureResponse::json(200, R"({"error":"again"})");
    v.refreshButton()->click();
    ASSERT_TRUE(settled());
    // With the server closed, the refresh fails with an "Error: " message while Evaluate stays
    // enabled and works on the last good body, "again".
    server.close();
    v.refreshButton()->click();
    ASSERT_TRUE(settled());
    // `rfind` from position 0 matches only at the start, so this checks the prefix.
    EXPECT_EQ(v.model().rawResponse().rfind("Error: ", 0), 0u) << v.model().rawResponse();
    ASSERT_TRUE(v.evaluateButton()->isEnabled());
    v.evaluateButton()->click();
    EXPECT_EQ(v.model().extractedValue(), "again") << "evaluated on the earlier body";
}

TEST_F(JsonPathTesterTest, ClosingMidFetchThenAnsweringIsClean)
{
    // The 200 ms delay keeps the fetch pending while the dialog is closed and destroyed.
    reply.delayMs = 200;
    open(server.url("/data").toStdString(), "$.b.n");
    EXPECT_TRUE(view->model().isLoading());
    view->closeButton()->click();
    EXPECT_EQ(dismissed, 1);
    view.reset();
    // Waiting for the server to send its answer, then settling, lets the late reply arrive after
    // the view is gone; `used` stays empty because closing does not pass a path on.
    ASSERT_TRUE(waitUntil([&] { return server.answers == 1; })); // the late answer goes out
    quillpane::test::settle();
    EXPECT_TRUE(used.empty());
}
