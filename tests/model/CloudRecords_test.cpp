/*
 * Tests the cloud reply and upload records. Each reply type's fromJson is fed parsed text, and a
 * failure must arrive as a DecodeError whose text names the path to the bad key. A cloud card
 * becomes a local CardConfig through APICard::fromJson followed by toCardConfig. The reverse path
 * runs a CardConfig through makeCardSyncPayload, and dictionary() gives the upload body. The
 * round-trip tests chain both directions to show which settings survive and which stay local, and
 * makeSlug is checked on its own because the push identifiers in the bodies match its output.
 */
#include "model/Json.h"
#include "model/cloud/APICard.h"
#include "model/cloud/APICardResponse.h"
#include "model/cloud/APICardsResponse.h"
#include "model/cloud/APIErrorResponse.h"
#include "model/cloud/CardSyncConversion.h"
#include "model/cloud/LoginResponse.h"
#include "model/cloud/RealtimeToken.h"
#include "model/cloud/Slug.h"
#include "model/cloud/WorkspacesResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace quillpane;

namespace {

// Outcome of decoding: "ok" or the DecodeError's text.
std::string outcome(const std::function<void(const Json &)> &decode, const char *text)
{
    // Only DecodeError becomes an outcome string; any other exception, including one from
    // json::parse, escapes and fails the test.
    try {
        decode(json::parse(text));
    } catch (const DecodeError &e) {
        return e.what();
    }
    // Reached only when decoding returned normally; the decoded value is dropped because the cases
    // check just whether and how decoding fails.
    return "ok";
}

// Parses and decodes in one step, so a malformed text throws straight out of the calling test.
APICard card(const char *text)
{
    return APICard::fromJson(json::parse(text));
}

// Sets only the name and a pull source and leaves every other field at its default, which is why
// the bodies built from it show an interval of 300.
CardConfig pullCard(PullMode mode, std::string name)
{
    CardConfig c;
    c.name = std::move(name);
    c.source = CardSource::pull(mode);
    return c;
}

} // namespace

// Lower-casing ignores locale, and letters, combining marks and numbers of any script are kept.
// Each run of anything else becomes one hyphen, and none is left at either end. For example, "CPU
// -- Load (%)" gives "cpu", then " -- " as one hyphen, then "load", and the trailing " (%)" is
// dropped, so the result is "cpu-load". An input with nothing to keep gives an empty slug.
TEST(CloudRecords, SlugKeepsLettersMarksAndNumbers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "My Card", "my-card" },
        { "CPU -- Load (%)", "cpu-load" },
        { "Café 2", "café-2" },
        { "!!!", "" },
        { "  --  ", "" },
        { "ÄRGER_über😀Ω", "ärger-über-ω" },
        { "e\u0301t\u00e9", "e\u0301t\u00e9" }, // a combining mark stays inside its piece
        { "Build_Status", "build-status" },
        { "Ⅻ ٣", "ⅻ-٣" }, // letter-like and other-script numbers count
        { "İstanbul", "i\u0307stanbul" }, // locale-free lower case, not the Turkish one
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(makeSlug(in), out) << in;
}

// An error names its key by dotted path with array indices, so one bad element fails the whole
// reply instead of being skipped. A null required key counts as missing. A non-integral number and
// an out-of-range number share one message. An optional key with the wrong type fails only when it
// is the key the decoder reads, so workspaces accept "isDefault":"x" because the key read there is
// "is_default".
TEST(CloudRecords, RepliesDecodeByTheirKeysAndFailAsAWhole)
{
    const auto login = [](const Json &j) { LoginResponse::fromJson(j); };
    const auto error = [](const Json &j) { APIErrorResponse::fromJson(j); };
    const auto workspaces = [](const Json &j) { WorkspacesResponse::fromJson(j); };
    const auto realtime = [](const Json &j) { RealtimeToken::fromJson(j); };
    const auto cards = [](const Json &j) { APICardsResponse::fromJson(j); };
    const auto upload = [](const Json &j) { APICardResponse::fromJson(j); };
    // The four keys every card reply needs; the cards case repeats them without name to show one
    // bad element failing the list.
    const char *goodCard = R"({"workspaceId":"w","cardId":"c","name":"N","source":"push"})";
    struct Case
    {
        std::function<void(const Json &)> decode;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { login, R"({"token":"t","user":{"id":7,"name":"A","email":"a@b"}})", "ok" },
        { login, R"({"token":"t","user":{"id":"7","name":"A","email":"a@b"}})",
          "user.id: expected an integer, found string" },
        { login, R"({"token":"t","user":{"id":7.5,"name":"A","email":"a@b"}})",
          "user.id: expected an integer within 64-bit range" },
        { login, R"({"token":null,"user":{"id":7,"name":"A","email":"a@b"}})", "token: required key is missing" },
        // Keys are literal: no snake-case conversion.
        { error, R"({"message":"m","twoFactorRequired":true})", "ok" },
        { error, R"({"message":"m","two_factor_required":"yes"})",
          "two_factor_required: expected a boolean, found string" },
        { error, R"({"message":"m","errors":{"email":["taken"],"code":[]}})", "ok" },
        { error, R"({"message":"m","errors":{"email":"taken"}})", "errors.email: expected an array, found string" },
        { error, R"({"message":"m","errors":{"email":[1]}})", "errors.email[0]: expected a string, found number" },
        { workspaces, R"({"data":[{"id":"1","name":"A"},{"id":"2","name":"B","is_default":null}]})", "ok" },
        { workspaces, R"({"data":[{"id":"1","name":"A"},{"id":2,"name":"B"}]})",
          "data[1].id: expected a string, found number" },
        { workspaces, R"({"data":[{"id":"1","name":"A","isDefault":"x"}]})", "ok" },
        { realtime, R"({"token":"t","expiresAt":"e","supabaseUrl":"u","supabaseAnonKey":"k","userId":3})", "ok" },
        { realtime, R"({"token":"t","expiresAt":"e","supabaseUrl":"u","supabase_anon_key":"k","userId":3})",
          "supabaseAnonKey: required key is missing" },
        { cards, std::string(R"({"data":[)") + goodCard + R"(,{"workspaceId":"w","cardId":"d","source":"push"}]})",
          "data[1].name: required key is missing" },
        { cards, R"({"data":[]})", "ok" },
        { upload, std::string(R"({"data":)") + goodCard + "}", "ok" },
        { upload, R"({"data":{"workspaceId":"w","cardId":"c","name":"N","source":"push","refreshInterval":1e300}})",
          "data.refreshInterval: expected an integer within 64-bit range" },
        { upload, R"({"data":{"workspaceId":"w","cardId":"c","name":"N","source":"push","headers":[{"key":1}]}})",
          "data.headers[0].key: expected a string, found number" },
        { upload,
          R"({"data":{"workspaceId":"w","cardId":"c","name":"N","source":"push","jsonPathExtractions":[{"path":"$"}]}})",
          "data.jsonPathExtractions[0].title: required key is missing" },
        { upload, R"({"data":{"workspaceId":"w","cardId":"c","name":"N","source":"push","menuBar":true}})",
          "data.menuBar: expected an object, found boolean" },
    };
    // The text is streamed after a mismatch so that the failing case can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(outcome(c.decode, c.text.c_str()), c.expected) << c.text;
}

// Unset optionals are left out of the written object rather than written as null, and each record
// decodes back equal to what was encoded.
TEST(CloudRecords, EncodableRecordsRoundTripAndLeaveUnsetOptionalsOut)
{
    const Workspace plain { "1", "A", std::nullopt, false };
    EXPECT_EQ(json::dump(toJson(plain)), R"({"id":"1","name":"A","is_default":false})");
    EXPECT_EQ(Workspace::fromJson(toJson(plain)), plain);

    const APIErrorResponse error { "m", std::map<std::string, std::vector<std::string>> { { "code", { "bad" } } },
                                   true };
    EXPECT_EQ(json::dump(toJson(error)), R"({"message":"m","errors":{"code":["bad"]},"two_factor_required":true})");
    EXPECT_EQ(APIErrorResponse::fromJson(toJson(error)), error);
    EXPECT_EQ(json::dump(toJson(APIErrorResponse { "m", std::nullopt, std::nullopt })), R"({"message":"m"})");

    // These records have no optional members, so only the round trip is checked.
    const LoginResponse login { "t", { 9, "A", "a@b" } };
    EXPECT_EQ(LoginResponse::fromJson(toJson(login)), login);
    const RealtimeToken token { "t", "2030-01-01T00:00:00Z", "https://x", "k", 4 };
    EXPECT_EQ(RealtimeToken::fromJson(toJson(token)), token);
}

// Source names match exactly: "remote" becomes an HTTP pull, "fileWatch" a file pull, and both
// "push" and "localPush" a push under the card's cardId. Any other string, including "script" or a
// change of case, falls back to an HTTP pull. Authentication works the same way: the exact
// lower-case names map, and anything else or a missing key gives none.
TEST(CloudRecords, CloudCardSourceAndAuthenticationKinds)
{
    struct Case
    {
        const char *source;
        std::optional<const char *> authType;
        CardSource expectedSource;
        AuthType expectedAuth;
    };
    const std::vector<Case> cases = {
        { "remote", "basic", CardSource::pull(PullMode::http), AuthType::basic },
        { "fileWatch", "bearer", CardSource::pull(PullMode::file), AuthType::bearer },
        { "push", "oauth2", CardSource::push("cid"), AuthType::oauth2 },
        { "localPush", std::nullopt, CardSource::push("cid"), AuthType::none },
        { "script", "Basic", CardSource::pull(PullMode::http), AuthType::none },
        { "Push", "none", CardSource::pull(PullMode::http), AuthType::none },
        { "", "", CardSource::pull(PullMode::http), AuthType::none },
    };
    for (const auto &c : cases) {
        // Only the required keys are set, so source and authType are the only things that vary
        // between cases.
        Json j = { { "workspaceId", "w" }, { "cardId", "cid" }, { "name", "N" }, { "source", c.source } };
        if (c.authType)
            j["authType"] = *c.authType;
        const CardConfig config = APICard::fromJson(j).toCardConfig();
        EXPECT_EQ(config.source, c.expectedSource) << c.source;
        EXPECT_EQ(config.authType, c.expectedAuth) << c.source;
    }
}

// Unknown keys such as a header's "note" are ignored. A header missing its key or value gets an
// empty string, and an unknown format such as "dollars" becomes none instead of failing.
TEST(CloudRecords, CloudCardFieldsBecomeALocalDefinition)
{
    const APICard full = card(R"({"workspaceId":"w","cardId":"c","name":"Build","source":"remote",
        "url":"https://example.org/x","refreshInterval":300,
        "headers":[{"key":"X-A","value":"1","note":"ignored"},{"value":"v"},{"key":"k"}],
        "jsonPath":"$.a","filePath":"/tmp/f","parsingMode":"jsonPath","authType":"bearer",
        "oauth2":{"clientId":"id","scopes":"s"},
        "jsonPathExtractions":[{"id":"0b3f2a58-1c2d-4e5f-8a9b-0c1d2e3f4a5b","path":"$.x","title":"X",
            "format":"currency:EUR","emoji":"🙂","menuBar":true,"menuBarBackground":"#fff","type":"number"},
            {"id":"not-a-uuid","path":"$.y","title":"Y","format":"dollars"}],
        "menuBar":{"background":"#000","textColor":"#fff"}})");
    const CardConfig c = full.toCardConfig();
    EXPECT_EQ(c.name, "Build");
    EXPECT_EQ(c.url, "https://example.org/x");
    EXPECT_EQ(c.refreshInterval, 300);
    EXPECT_EQ(c.authType, AuthType::bearer);
    // OAuth2 settings travel whatever the authentication kind; a missing token URL is empty.
    ASSERT_TRUE(c.oauth2Config);
    EXPECT_EQ(*c.oauth2Config, (OAuth2Config { "", "id", "s", std::nullopt }));
    // Import keeps headers that have an empty key; the upload body drops them.
    ASSERT_EQ(c.headers.size(), 3u);
    EXPECT_EQ(std::make_pair(c.headers[0].key, c.headers[0].value), std::make_pair(std::string("X-A"), std::string("1")));
    EXPECT_EQ(std::make_pair(c.headers[1].key, c.headers[1].value), std::make_pair(std::string(), std::string("v")));
    EXPECT_EQ(std::make_pair(c.headers[2].key, c.headers[2].value), std::make_pair(std::string("k"), std::string()));
    EXPECT_NE(c.headers[0].id, c.headers[1].id);
    ASSERT_EQ(c.jsonPathExtractions.size(), 2u);
    const JSONPathExtraction &x = c.jsonPathExtractions[0];
    // The extraction's valid UUID is kept, and toString writes it in upper case.
    EXPECT_EQ(x.id.toString(), "0B3F2A58-1C2D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(x.format, ValueFormat::currencyEUR);
    EXPECT_EQ(x.emoji, "🙂");
    EXPECT_TRUE(x.menuBar);
    EXPECT_EQ(x.menuBarBackground, "#fff");
    EXPECT_FALSE(x.menuBarTextColor);
    EXPECT_EQ(c.jsonPathExtractions[1].format, ValueFormat::none);
    EXPECT_FALSE(c.jsonPathExtractions[1].menuBar);
    // A menu bar without "enabled" keeps its colours but stays off.
    EXPECT_FALSE(c.defaultMenuBar);
    EXPECT_EQ(c.defaultMenuBarBackground, "#000");
    EXPECT_EQ(c.defaultMenuBarTextColor, "#fff");
    // File-watch settings come along whatever the source kind.
    EXPECT_EQ(c.fileWatchPath, "/tmp/f");
    EXPECT_EQ(c.fileWatchParsingMode, FileWatchParsingMode::jsonPath);
    EXPECT_EQ(c.fileWatchJsonPath, "$.a");
    // An imported card is marked as cloud-synced, while credentials and remoteCardId stay unset.
    EXPECT_TRUE(c.cloudSyncEnabled);
    EXPECT_FALSE(c.remoteCardId || c.basicUsername || c.basicPassword || c.bearerToken || c.actionAuth);
    EXPECT_TRUE(c.displayRules.empty());
    EXPECT_FALSE(c.jsonPathColumns);
    EXPECT_FALSE(c.hidden || c.menuBarSuppressed || c.showInNotch);

    // Fresh ids each time, except an extraction's valid UUID.
    const CardConfig again = full.toCardConfig();
    // Each toCardConfig call makes a fresh card id and fresh ids for extractions without a valid
    // UUID, so importing the same cloud card twice gives two distinct local cards.
    EXPECT_NE(again.id, c.id);
    EXPECT_EQ(again.jsonPathExtractions[0].id, x.id);
    EXPECT_NE(again.jsonPathExtractions[1].id, c.jsonPathExtractions[1].id);

    // "JSONPath" has the wrong case, so the parsing mode is left unset rather than failing. A
    // missing refreshInterval becomes 60, and "enabled":true on its own turns the default menu bar
    // on.
    const CardConfig bare = card(R"({"workspaceId":"w","cardId":"c","name":"B","source":"remote",
        "parsingMode":"JSONPath","menuBar":{"enabled":true}})")
                                .toCardConfig();
    EXPECT_EQ(bare.refreshInterval, 60);
    EXPECT_EQ(bare.url, "");
    EXPECT_FALSE(bare.oauth2Config);
    EXPECT_FALSE(bare.fileWatchParsingMode);
    EXPECT_TRUE(bare.headers.empty());
    EXPECT_TRUE(bare.defaultMenuBar);
    EXPECT_FALSE(bare.defaultMenuBarBackground);
}

// The interval 90.7 is truncated to 90, and the cardId is the slug of the push identifier. The
// password, OAuth2 settings and file path are left out, and so are the menu colours, because
// defaultMenuBar is false.
TEST(CloudRecords, LocalDefinitionBecomesItsUploadBody)
{
    CardConfig push;
    push.name = "Build";
    push.source = CardSource::push("Build_Status");
    push.refreshInterval = 90.7;
    push.basicPassword = "secret";
    push.oauth2Config = OAuth2Config { "https://t", "id", std::nullopt, std::nullopt };
    push.fileWatchPath = "/tmp/f";
    push.defaultMenuBarBackground = "#000"; // no menu bar: colours stay home
    EXPECT_EQ(json::dump(makeCardSyncPayload(push).dictionary()),
              R"({"name":"Build","source":"push","refreshInterval":90,"cardId":"build-status"})");
    // Synced, it goes under the identifier its pushes are forwarded to; an empty one is no identifier.
    push.remoteCardId = "Build_Status";
    // A non-empty remoteCardId wins over the slug; an empty one falls back to it.
    EXPECT_EQ(makeCardSyncPayload(push).identifier, "Build_Status");
    push.remoteCardId = "";
    EXPECT_EQ(makeCardSyncPayload(push).identifier, "build-status");

    // The name "!!!" slugs to empty, and this body carries no cardId key.
    CardConfig script = pullCard(PullMode::script, "!!!");
    script.url = "https://example.org";
    script.authType = AuthType::oauth2;
    script.headers = { { Uuid::random(), "", "x" }, { Uuid::random(), "X-A", "" } };
    JSONPathExtraction plain;
    plain.path = "$.a";
    plain.title = "A";
    plain.emoji = "🙂";
    plain.menuBar = true;
    JSONPathExtraction full = plain;
    full.icon = "cpu";
    full.color = "";
    full.format = ValueFormat::percent;
    script.jsonPathExtractions = { plain, full };
    script.defaultMenuBar = true;
    script.defaultMenuBarBackground = "";
    script.defaultMenuBarTextColor = "#fff";
    // Extractions keep only path, title, icon and a set format, so emoji, menuBar and an empty
    // color are dropped. Keyless headers are dropped, but empty values stay. The menu bar drops
    // its empty background.
    EXPECT_EQ(json::dump(makeCardSyncPayload(script).dictionary()),
              R"({"name":"!!!","source":"script","url":"https://example.org","refreshInterval":300,)"
              R"("authType":"oauth2","jsonPathExtractions":[{"path":"$.a","title":"A"},)"
              R"({"path":"$.a","title":"A","icon":"cpu","format":"percent"}],)"
              R"("headers":[{"key":"X-A","value":""}],"menuBar":{"enabled":true,"textColor":"#fff"}})");

    // Headers that all lack a key leave an empty list, which the body leaves out.
    CardConfig file = pullCard(PullMode::file, "Disk");
    // Every header lacks a key, so headers is present but empty, and dictionary() omits it.
    file.headers = { { Uuid::random(), "", "x" } };
    file.defaultMenuBar = true;
    file.authType = AuthType::basic;
    const CardSyncPayload filePayload = makeCardSyncPayload(file);
    ASSERT_TRUE(filePayload.headers);
    EXPECT_TRUE(filePayload.headers->empty());
    EXPECT_EQ(json::dump(filePayload.dictionary()),
              R"({"name":"Disk","source":"fileWatch","refreshInterval":300,"cardId":"disk",)"
              R"("authType":"basic","menuBar":{"enabled":true}})");
    // An HTTP pull uploads under the source name "remote".
    EXPECT_EQ(makeCardSyncPayload(pullCard(PullMode::http, "My Card")).source, "remote");
}

// Conversion truncates toward zero, so -1.9 gives -1. NaN gives 0, and values beyond the 64-bit
// range, infinity included, stick at the nearest bound instead of being undefined.
TEST(CloudRecords, IntervalsOutsideTheIntegerRangeDoNotAbort)
{
    const std::vector<std::pair<double, std::int64_t>> cases = {
        { 90.7, 90 },
        { -1.9, -1 },
        { std::nan(""), 0 },
        { 1e300, std::numeric_limits<std::int64_t>::max() },
        { -1e300, std::numeric_limits<std::int64_t>::min() },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max() },
    };
    for (const auto &[interval, expected] : cases) {
        CardConfig c = pullCard(PullMode::http, "N");
        c.refreshInterval = interval;
        EXPECT_EQ(makeCardSyncPayload(c).refreshInterval, expected) << interval;
    }
}

// The body's cardId is read back as the push identifier, so "Build_Status" returns as
// "build-status".
TEST(CloudRecords, PushCardRoundTripsUnderItsSlug)
{
    CardConfig push;
    push.name = "Build";
    push.source = CardSource::push("Build_Status");
    const Json body = makeCardSyncPayload(push).dictionary();
    Json stored = body;
    stored["workspaceId"] = "w";
    const CardConfig back = APICard::fromJson(stored).toCardConfig();
    EXPECT_EQ(back.source, CardSource::push("build-status"));
    EXPECT_EQ(back.name, "Build");

    // A script card comes back as an HTTP pull, without what does not travel.
    CardConfig script = pullCard(PullMode::script, "Load");
    script.fileWatchPath = "/tmp/f";
    script.oauth2Config = OAuth2Config { "https://t", "id", std::nullopt, std::nullopt };
    JSONPathExtraction e;
    e.path = "$.a";
    e.title = "A";
    e.emoji = "🙂";
    e.menuBar = true;
    e.menuBarBackground = "#000";
    script.jsonPathExtractions = { e };
    stored = makeCardSyncPayload(script).dictionary();
    stored["workspaceId"] = "w";
    const CardConfig imported = APICard::fromJson(stored).toCardConfig();
    // The body says "script", which import does not recognise, so the card falls back to an HTTP
    // pull.
    EXPECT_EQ(imported.source, CardSource::pull(PullMode::http));
    EXPECT_FALSE(imported.fileWatchPath || imported.oauth2Config);
    ASSERT_EQ(imported.jsonPathExtractions.size(), 1u);
    // These extraction settings never reach the body, so they come back unset.
    EXPECT_FALSE(imported.jsonPathExtractions[0].emoji || imported.jsonPathExtractions[0].menuBarBackground);
    EXPECT_FALSE(imported.jsonPathExtractions[0].menuBar);
}
