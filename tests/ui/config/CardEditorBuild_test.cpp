/*
 * Tests buildCard, which turns editor state into either a CardConfig or an error message.
 * buildCard takes the state, the existing cards used for identifier checks, the id to give the
 * card, a flag that enforces HTTPS on remote endpoints, and the card being edited, if any. Helpers
 * reduce each result to one comparable string, so a single expectation covers both success and
 * every failure. Several tests keep one state across cases and change a single field each time, so
 * fields that should be ignored stay set and must not leak into the card.
 */
#include "ui/config/CardEditorBuild.h"

#include "ui/config/CardEditorState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillpane;

namespace {

// Passed to buildCard as the new card's id. Tests compare the built id to it, and the edited card
// is given the same id so its own identifier is not counted as a duplicate.
const Uuid kId = *Uuid::parse("11111111-2222-4333-8444-555555555555");

// Name and push identifier are the same string, and the random id keeps the card distinct from
// kId.
CardConfig pushCard(const std::string &identifier)
{
    CardConfig c;
    c.id = Uuid::random();
    c.name = identifier;
    c.source = CardSource::push(identifier);
    return c;
}

// Gives "ok" or the error text, so one EXPECT_EQ checks both outcomes. The error is dereferenced
// only when the result is not ok.
std::string outcome(const CardBuildResult &result)
{
    return result.ok() ? "ok" : *result.error();
}

// Builds with no other cards and HTTPS enforced, and flags a rejection as a test failure. It then
// returns a default CardConfig, so the caller's later checks fail instead of dereferencing an
// empty result.
CardConfig built(const CardEditorState &state, const std::optional<CardConfig> &edited = std::nullopt)
{
    const CardBuildResult result = buildCard(state, {}, kId, true, edited);
    EXPECT_TRUE(result.ok()) << outcome(result);
    return result.ok() ? *result.card() : CardConfig {};
}

// A non-empty name gets past the first check, so only the fields each test sets decide the
// outcome.
CardEditorState named(CardCategory category, PullSourceType source)
{
    CardEditorState state;
    state.name = "Card";
    state.selectedCategory = category;
    state.pullSource = source;
    return state;
}

} // namespace

// Each kind starts with every field wrong; mending one field at a time walks through the
// messages in their order, and a name of spaces counts as a name.
TEST(CardEditorBuildTest, MessagesComeInTheirOrder)
{
    using Step = std::function<void(CardEditorState &)>;
    // The only existing card; its identifier "taken" lets the push walk reach the duplicate
    // message.
    const std::vector<CardConfig> cards { pushCard("taken") };
    // Each walk has a start state and ordered edits, and each expected text is the first check
    // still failing after that edit. The push walk shows that a name of three spaces passes the
    // name check.
    const struct
    {
        const char *kind;
        CardEditorState start;
        std::vector<std::pair<Step, const char *>> steps;
    } walks[] = {
        { "push",
          [] {
              CardEditorState s;
              // Only the category is set, so the empty name is reported first.
              s.selectedCategory = CardCategory::push;
              return s;
          }(),
          {
              { [](auto &) {}, "Please enter a name" },
              { [](auto &s) { s.name = "   "; }, "Please enter a push identifier" },
              { [](auto &s) { s.pushIdentifier = "taken"; }, "A card with this identifier already exists" },
              { [](auto &s) { s.pushIdentifier = "free"; }, "ok" },
          } },
        { "file",
          [] {
              CardEditorState s;
              s.pullSource = PullSourceType::fileWatch;
              // JSONPath mode makes the expression required. The walk shows that a path without
              // bookmark data, or bookmark data without a path, still asks for a file, and that an
              // empty bookmark vector counts as present.
              s.fileWatchParsingMode = FileWatchParsingMode::jsonPath;
              return s;
          }(),
          {
              { [](auto &) {}, "Please enter a name" },
              { [](auto &s) { s.name = "File"; }, "Please select a file to watch" },
              { [](auto &s) { s.fileWatchPath = "/tmp/a.json"; }, "Please select a file to watch" },
              { [](auto &s) { s.fileWatchBookmarkData = std::vector<std::uint8_t> {}; },
                "Please enter a JSONPath expression" },
              { [](auto &s) { s.fileWatchPath.clear(); }, "Please select a file to watch" },
              { [](auto &s) { s.fileWatchPath = "/tmp/a.json"; s.fileWatchJsonPath = "$.a"; }, "ok" },
          } },
        { "script",
          [] {
              CardEditorState s;
              // A script card needs only a name and a script path.
              s.pullSource = PullSourceType::script;
              return s;
          }(),
          {
              { [](auto &) {}, "Please enter a name" },
              { [](auto &s) { s.name = "Script"; }, "Please select a script to run" },
              { [](auto &s) { s.scriptPath = "/bin/x.sh"; }, "ok" },
          } },
        { "remote API",
          [] {
              CardEditorState s;
              // The default pull source leads to the remote API checks, and OAuth2 adds token URL,
              // client id and secret checks after the URL checks. A URL with a space is invalid,
              // and an http URL is refused unless it targets localhost, as the http token URL for
              // localhost shows.
              s.authType = AuthType::oauth2;
              return s;
          }(),
          {
              { [](auto &) {}, "Please enter a name" },
              { [](auto &s) { s.name = " "; }, "Please enter a valid URL" },
              { [](auto &s) { s.url = "a b"; }, "Please enter a valid URL" },
              { [](auto &s) { s.url = "http://example.com"; },
                "API endpoint must use HTTPS unless it targets localhost" },
              { [](auto &s) { s.url = "https://example.com"; }, "Please enter a valid Token URL" },
              { [](auto &s) { s.oauth2TokenURL = "http://auth.example.com/token"; },
                "Token URL must use HTTPS unless it targets localhost" },
              { [](auto &s) { s.oauth2TokenURL = "http://localhost/token"; }, "Please enter a Client ID" },
              { [](auto &s) { s.oauth2ClientId = "client"; }, "Please enter a Client Secret" },
              { [](auto &s) { s.oauth2ClientSecret = "dummy"; }, "ok" },
          } },
    };
    for (const auto &walk : walks) {
        // A copy that carries over from step to step, so earlier fixes stay in place while each
        // step changes one field.
        CardEditorState state = walk.start;
        int step = 0;
        for (const auto &[apply, expected] : walk.steps) {
            apply(state);
            // No card is being edited here, so "taken" always conflicts with the listed card.
            EXPECT_EQ(outcome(buildCard(state, cards, kId, true, std::nullopt)), expected)
                << walk.kind << " step " << step++;
        }
    }
}

TEST(CardEditorBuildTest, HTTPSRuleFollowsTheSwitch)
{
    CardEditorState state = named(CardCategory::pull, PullSourceType::remoteAPI);
    state.url = "http://example.com";
    // The same http URL is refused with the flag set and builds with it cleared.
    EXPECT_FALSE(buildCard(state, {}, kId, true, std::nullopt).ok());
    EXPECT_TRUE(buildCard(state, {}, kId, false, std::nullopt).ok());
}

// Another push card with exactly the same identifier conflicts, hidden and agent cards
// included; the card itself and pull cards never do.
TEST(CardEditorBuildTest, DuplicateIdentifiers)
{
    CardConfig self = pushCard("mine");
    // Given kId and passed as the edited card, so "mine" is its own identifier and builds.
    self.id = kId;
    CardConfig hidden = pushCard("hidden-one");
    hidden.hidden = true;
    // A pull card named like a tested identifier; "pulled" builds, because this card has no push
    // identifier.
    CardConfig pull;
    pull.id = Uuid::random();
    pull.name = "pulled";
    pull.url = "https://pulled";
    const std::vector<CardConfig> cards { self, hidden, pushCard("ai-claude-code"), pull };

    const struct
    {
        const char *identifier;
        bool conflicts;
    } cases[] = {
        { "mine", false }, { "hidden-one", true }, { "ai-claude-code", true },
        { "pulled", false }, { "Mine", false }, { "mine ", false },
    };
    for (const auto &c : cases) {
        // The category is push, so the pull source passed here plays no part in the build.
        CardEditorState state = named(CardCategory::push, PullSourceType::remoteAPI);
        state.pushIdentifier = c.identifier;
        EXPECT_EQ(outcome(buildCard(state, cards, kId, true, self)),
                  c.conflicts ? "A card with this identifier already exists" : "ok")
            << c.identifier;
    }
}

TEST(CardEditorBuildTest, RemoteAPICard)
{
    CardEditorState state = named(CardCategory::pull, PullSourceType::remoteAPI);
    state.url = "https://api.example.com/v1";
    state.refreshInterval = RefreshInterval::fifteenMinutes;
    // A header with a name but an empty value is kept, while the one with an empty name is
    // dropped.
    const HTTPHeader kept { Uuid::random(), "X-Key", "" };
    state.headers = { HTTPHeader { Uuid::random(), "", "dropped" }, kept };
    // Extractions with an empty path are dropped; the rest keep their order.
    JSONPathExtraction a, b, empty;
    a.path = "$.a";
    b.path = "$.b";
    empty.title = "no path";
    state.jsonPathExtractions = { a, empty, b };
    state.jsonPathColumns = 3;
    // Values of other kinds stay in the state and out of the card.
    state.fileWatchPath = "/tmp/x";
    state.scriptPath = "/bin/x";
    state.pushIdentifier = "p";
    state.syncToCloud = true;

    CardConfig card = built(state);
    EXPECT_EQ(card.id, kId);
    EXPECT_EQ(card.url, state.url);
    // fifteenMinutes is saved as 900 seconds.
    EXPECT_EQ(card.refreshInterval, 900);
    EXPECT_EQ(card.source, CardSource::pull(PullMode::http));
    EXPECT_EQ(card.headers, std::vector<HTTPHeader> { kept });
    EXPECT_EQ(card.jsonPathExtractions, (std::vector<JSONPathExtraction> { a, b }));
    EXPECT_EQ(card.jsonPathColumns, 3);
    // Fields of other kinds stay absent, and syncToCloud gives a pull card no remote card id.
    EXPECT_FALSE(card.fileWatchPath || card.scriptPath || card.scriptRefreshInterval || card.remoteCardId);

    state.jsonPathExtractions = { a, empty };
    // With a single extraction left after the empty one is dropped, no column count is saved.
    EXPECT_FALSE(built(state).jsonPathColumns);
}

// Only the chosen authentication's secrets are saved.
TEST(CardEditorBuildTest, RequestAuthentication)
{
    CardEditorState state = named(CardCategory::pull, PullSourceType::remoteAPI);
    state.url = "https://api.example.com";
    state.basicUsername = "ada";
    state.basicPassword = "dummy-pw";
    state.bearerToken = "dummy-token";
    state.oauth2TokenURL = "https://auth.example.com/token";
    state.oauth2ClientId = "client";
    state.oauth2ClientSecret = "dummy-secret";
    state.oauth2Scopes = "read";

    // Every auth type is tried with all credentials filled in, and each card keeps only the fields
    // of its own type.
    for (const AuthType type : allAuthTypes()) {
        state.authType = type;
        const CardConfig card = built(state);
        const std::string kind(rawValue(type));
        EXPECT_EQ(card.authType, type) << kind;
        EXPECT_EQ(card.basicUsername.has_value(), type == AuthType::basic) << kind;
        EXPECT_EQ(card.basicPassword.has_value(), type == AuthType::basic) << kind;
        EXPECT_EQ(card.bearerToken.has_value(), type == AuthType::bearer) << kind;
        EXPECT_EQ(card.oauth2Config.has_value(), type == AuthType::oauth2) << kind;
    }
    state.authType = AuthType::oauth2;
    // Only the token URL, client id and scopes carry over; the client secret set above is not part
    // of the saved config.
    const OAuth2Config expected { "https://auth.example.com/token", "client", "read", std::nullopt };
    EXPECT_EQ(built(state).oauth2Config, expected);
}

TEST(CardEditorBuildTest, FileCardByParsingMode)
{
    CardEditorState state = named(CardCategory::pull, PullSourceType::fileWatch);
    state.fileWatchPath = "/tmp/a.json";
    state.fileWatchBookmarkData = std::vector<std::uint8_t> { 9 };
    state.fileWatchJsonPath = "$.a";
    state.fileWatchLineLimit = 20;
    // Remote API settings that must not reach a file card.
    state.url = "https://ignored";
    state.authType = AuthType::basic;
    state.refreshInterval = RefreshInterval::oneHour;

    const struct
    {
        FileWatchParsingMode mode;
        bool keepsJsonPath;
        bool keepsLineLimit;
    } cases[] = {
        { FileWatchParsingMode::raw, false, true },
        { FileWatchParsingMode::jsonPath, true, false },
        { FileWatchParsingMode::items, false, false },
        { FileWatchParsingMode::markdown, false, false },
    };
    // Raw keeps only the line limit, JSONPath only the expression, and items and markdown keep
    // neither.
    for (const auto &c : cases) {
        state.fileWatchParsingMode = c.mode;
        const CardConfig card = built(state);
        const std::string mode(rawValue(c.mode));
        EXPECT_EQ(card.source, CardSource::pull(PullMode::file)) << mode;
        EXPECT_EQ(card.fileWatchPath, "/tmp/a.json") << mode;
        EXPECT_EQ(card.fileWatchBookmarkData, state.fileWatchBookmarkData) << mode;
        EXPECT_EQ(card.fileWatchParsingMode, c.mode) << mode;
        EXPECT_EQ(card.fileWatchJsonPath.has_value(), c.keepsJsonPath) << mode;
        EXPECT_EQ(card.fileWatchLineLimit.has_value(), c.keepsLineLimit) << mode;
        // The one-hour choice is not used; a file card is saved with 60.
        EXPECT_EQ(card.refreshInterval, 60) << mode;
        EXPECT_EQ(card.url, "") << mode;
        EXPECT_EQ(card.authType, AuthType::none) << mode;
        EXPECT_FALSE(card.basicUsername) << mode;
    }
}

TEST(CardEditorBuildTest, ScriptAndPushCards)
{
    CardEditorState script = named(CardCategory::pull, PullSourceType::script);
    script.scriptPath = "/bin/cpu.sh";
    script.scriptRefreshInterval = RefreshInterval::thirtyMinutes;
    script.refreshInterval = RefreshInterval::oneHour;
    script.syncToCloud = true;
    const CardConfig scriptCard = built(script);
    EXPECT_EQ(scriptCard.source, CardSource::pull(PullMode::script));
    EXPECT_EQ(scriptCard.scriptPath, "/bin/cpu.sh");
    // thirtyMinutes is saved as 1800 seconds, while refreshInterval stays 60 despite the one-hour
    // choice.
    EXPECT_EQ(scriptCard.scriptRefreshInterval, 1800);
    EXPECT_EQ(scriptCard.refreshInterval, 60);
    // Cloud sync gives a script card no remote card id.
    EXPECT_FALSE(scriptCard.remoteCardId);

    CardEditorState push = named(CardCategory::push, PullSourceType::script);
    push.pushIdentifier = "my-card";
    push.url = "https://ignored";
    push.scriptPath = "/bin/ignored";
    CardConfig pushed = built(push);
    EXPECT_EQ(pushed.source, CardSource::push("my-card"));
    EXPECT_EQ(pushed.refreshInterval, 60);
    // The URL and script path set on the push state are dropped.
    EXPECT_EQ(pushed.url, "");
    EXPECT_FALSE(pushed.scriptPath || pushed.remoteCardId);
    push.syncToCloud = true;
    // For a push card, cloud sync sets the remote card id to the push identifier.
    EXPECT_EQ(built(push).remoteCardId, "my-card");
}

// Shared by every kind: action authentication, colours, notch, rules; a new card is visible,
// synced and without status-bar choices.
TEST(CardEditorBuildTest, FieldsEveryKindShares)
{
    CardEditorState state = named(CardCategory::pull, PullSourceType::script);
    state.scriptPath = "/bin/x";
    state.defaultMenuBar = true;
    state.showInNotch = true;
    // An empty background is saved as absent, while a non-empty text colour is kept.
    state.defaultMenuBarBackground = "";
    state.defaultMenuBarTextColor = "white";
    state.displayRules = { DisplayRule {} };
    // These action credentials are ignored while the action auth type is none, so actionAuth stays
    // absent.
    state.actionBasicPassword = "dummy-pw";
    state.actionBearerToken = "dummy-token";

    CardConfig card = built(state);
    EXPECT_TRUE(card.defaultMenuBar && card.showInNotch);
    EXPECT_FALSE(card.defaultMenuBarBackground);
    EXPECT_EQ(card.defaultMenuBarTextColor, "white");
    EXPECT_EQ(card.displayRules.size(), 1u);
    EXPECT_FALSE(card.actionAuth);
    // A new card is saved with cloud sync enabled even though syncToCloud is false here.
    EXPECT_TRUE(card.cloudSyncEnabled);
    EXPECT_FALSE(card.hidden || card.menuBarSuppressed);
    EXPECT_TRUE(card.menuBarItemOverrides.empty());

    state.actionAuthType = AuthType::basic;
    card = built(state);
    ASSERT_TRUE(card.actionAuth);
    // Basic action auth saves the unset username as an empty string.
    EXPECT_EQ(card.actionAuth->basicUsername, ""); // empty, not absent
    EXPECT_TRUE(card.actionAuth->basicPassword == "dummy-pw");
    EXPECT_FALSE(card.actionAuth->bearerToken);

    state.actionAuthType = AuthType::bearer;
    card = built(state);
    ASSERT_TRUE(card.actionAuth);
    EXPECT_FALSE(card.actionAuth->basicUsername || card.actionAuth->basicPassword);
    EXPECT_TRUE(card.actionAuth->bearerToken == "dummy-token");
}

// The sheet carries none of these; saving an edit keeps what was chosen elsewhere.
TEST(CardEditorBuildTest, AnEditKeepsVisibilityStatusBarChoicesAndCloudSync)
{
    CardConfig edited = pushCard("mine");
    edited.id = kId;
    edited.hidden = true;
    edited.menuBarSuppressed = true;
    edited.menuBarItemOverrides = { { "CPU", false } };
    edited.cloudSyncEnabled = false;

    // The state comes from the edited card, so only the rename differs from it.
    CardEditorState state = loadCardEditorState(edited);
    state.name = "Renamed";
    // Passing the edited card is what carries hidden, suppression, overrides and the cloud flag
    // into the result.
    const CardConfig card = built(state, edited);
    EXPECT_EQ(card.name, "Renamed");
    EXPECT_TRUE(card.hidden);
    EXPECT_TRUE(card.menuBarSuppressed);
    EXPECT_EQ(card.menuBarItemOverrides, edited.menuBarItemOverrides);
    EXPECT_FALSE(card.cloudSyncEnabled);
}
