/*
 * Tests the two steps that prepare the card editor. loadCardEditorState copies a card, or nothing
 * for a new card, into editable state. applyAppearDefaults then adjusts the refresh choices when
 * the sheet appears, based on whether a card was loaded and on a default refresh interval in
 * seconds. The table test runs both in that order, and the other tests check field loading, when
 * the OAuth2 client secret must be read separately, and the raw strings of the choice enums.
 */
#include "ui/config/CardEditorState.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// A pull card with an HTTP-like URL and a 60-second refresh that the other helpers build on.
CardConfig card(CardSource source)
{
    CardConfig c;
    c.id = Uuid::random();
    c.name = "Card";
    c.url = "https://example.com";
    c.refreshInterval = 60;
    c.source = std::move(source);
    return c;
}

// Bookmark data is always present; the flags remove the path or the parsing mode, and loading
// needs both to select file watch.
CardConfig fileCard(bool withPath, bool withMode)
{
    CardConfig c = card(CardSource::pull(PullMode::file));
    if (withPath)
        c.fileWatchPath = "/tmp/data.json";
    if (withMode)
        c.fileWatchParsingMode = FileWatchParsingMode::jsonPath;
    c.fileWatchBookmarkData = std::vector<std::uint8_t> { 1, 2 };
    return c;
}

CardConfig scriptCard(std::optional<std::string> path, std::optional<double> interval)
{
    CardConfig c = card(CardSource::pull(PullMode::script));
    c.scriptPath = std::move(path);
    c.scriptRefreshInterval = interval;
    return c;
}

// The defaults match a new remote API pull card: one-minute refresh, five-minute script interval,
// empty identifier. Each case overrides only what differs.
struct Expected
{
    CardCategory category = CardCategory::pull;
    PullSourceType source = PullSourceType::remoteAPI;
    RefreshInterval refresh = RefreshInterval::oneMinute;
    RefreshInterval script = RefreshInterval::fiveMinutes;
    std::string identifier {};
    bool identifierIsOwn = false;
};

} // namespace

// Loading a card (or none) and then showing the sheet with a settings default refresh interval.
TEST(CardEditorStateTest, LoadAndAppearTable)
{
    CardConfig slow = card(CardSource::pull(PullMode::http));
    slow.refreshInterval = 7200; // between one and three hours: the shorter wins
    // A default is mapped to the nearest choice: 300 gives five minutes and 100 gives one minute.
    // 45 lies halfway between thirty seconds and one minute, and the shorter wins. A script
    // interval of 2700 s lies halfway between thirty minutes and one hour and loads as thirty
    // minutes. A file card missing its path or mode, or a script card without a path, loads as
    // remote API.
    const struct
    {
        const char *what;
        std::optional<CardConfig> config;
        double defaultRefresh;
        Expected expected;
    } cases[] = {
        { "new card, default 300", std::nullopt, 300, { .refresh = RefreshInterval::fiveMinutes } },
        { "new card, default 45 (tie)", std::nullopt, 45, { .refresh = RefreshInterval::thirtySeconds } },
        { "new card, default 100", std::nullopt, 100, { .refresh = RefreshInterval::oneMinute } },
        { "edited card keeps its own interval", slow, 300, { .refresh = RefreshInterval::oneHour } },
        { "push card", card(CardSource::push("My_Card")), 300,
          { .category = CardCategory::push, .identifier = "My_Card", .identifierIsOwn = true } },
        { "file card", fileCard(true, true), 300, { .source = PullSourceType::fileWatch } },
        { "file card without mode", fileCard(true, false), 300, {} },
        { "file card without path", fileCard(false, true), 300, {} },
        { "script card without interval", scriptCard("/bin/x.sh", std::nullopt), 300,
          { .source = PullSourceType::script } },
        { "script card, 2700 s", scriptCard("/bin/x.sh", 2700), 300,
          { .source = PullSourceType::script, .script = RefreshInterval::thirtyMinutes } },
        { "script card without path", scriptCard(std::nullopt, 600), 300, {} },
    };
    for (const auto &c : cases) {
        CardEditorState state = loadCardEditorState(c.config);
        // The flag says an existing card was loaded; in that case its own interval is kept and the
        // default of 300 is ignored.
        applyAppearDefaults(state, c.config.has_value(), c.defaultRefresh);
        EXPECT_EQ(state.selectedCategory, c.expected.category) << c.what;
        EXPECT_EQ(state.pullSource, c.expected.source) << c.what;
        EXPECT_EQ(state.refreshInterval, c.expected.refresh) << c.what;
        EXPECT_EQ(state.scriptRefreshInterval, c.expected.script) << c.what;
        EXPECT_EQ(state.pushIdentifier, c.expected.identifier) << c.what;
        // Only a loaded push card marks its identifier as the user's own, which stops it being
        // regenerated from the name.
        EXPECT_EQ(state.pushIdentifierManuallyEdited, c.expected.identifierIsOwn) << c.what;
        EXPECT_FALSE(state.isAutoGeneratingIdentifier) << c.what;
        EXPECT_FALSE(state.showingError) << c.what;
    }
}

TEST(CardEditorStateTest, NewCardStartsEmpty)
{
    const CardEditorState state = loadCardEditorState(std::nullopt);
    EXPECT_TRUE(state.name.empty() && state.url.empty() && state.pushIdentifier.empty());
    EXPECT_TRUE(state.headers.empty() && state.jsonPathExtractions.empty() && state.displayRules.empty());
    // A new card starts with one JSONPath column, not zero.
    EXPECT_EQ(state.jsonPathColumns, 1);
    EXPECT_EQ(state.authType, AuthType::none);
    EXPECT_EQ(state.actionAuthType, AuthType::none);
    EXPECT_EQ(state.fileWatchParsingMode, FileWatchParsingMode::raw);
    EXPECT_FALSE(state.fileWatchLineLimit);
    EXPECT_FALSE(state.fileWatchBookmarkData);
    EXPECT_FALSE(state.testingExtractionId);
    EXPECT_FALSE(state.syncToCloud);
}

// Optional texts load as "" when absent; the client secret is never part of a card; the cloud
// link follows the remote card id alone.
TEST(CardEditorStateTest, LoadsEveryFieldOfAnEditedCard)
{
    CardConfig c = fileCard(true, true);
    c.fileWatchJsonPath = "$.a";
    c.fileWatchLineLimit = 7;
    c.defaultMenuBar = true;
    c.showInNotch = true;
    c.defaultMenuBarBackground = "red";
    c.authType = AuthType::oauth2;
    c.basicUsername = "ada";
    c.oauth2Config = OAuth2Config { "https://auth/token", "client", "read", std::nullopt };
    c.actionAuth = ActionAuthConfig { AuthType::bearer, std::nullopt, std::nullopt, "dummy-token" };
    c.headers = { HTTPHeader { Uuid::random(), "X-A", "1" } };
    c.jsonPathColumns = 3;
    // Cloud sync is off but a remote id is present; the loaded sync flag still turns on.
    c.cloudSyncEnabled = false;
    c.remoteCardId = "remote";

    const CardEditorState state = loadCardEditorState(c);
    EXPECT_EQ(state.name, "Card");
    EXPECT_EQ(state.fileWatchPath, "/tmp/data.json");
    EXPECT_EQ(state.fileWatchBookmarkData, c.fileWatchBookmarkData);
    EXPECT_EQ(state.fileWatchParsingMode, FileWatchParsingMode::jsonPath);
    EXPECT_EQ(state.fileWatchJsonPath, "$.a");
    EXPECT_EQ(state.fileWatchLineLimit, 7);
    EXPECT_TRUE(state.defaultMenuBar && state.showInNotch);
    EXPECT_EQ(state.defaultMenuBarBackground, "red");
    EXPECT_EQ(state.defaultMenuBarTextColor, "");
    EXPECT_EQ(state.basicUsername, "ada");
    // The card holds no password or token for request auth, so both load empty.
    EXPECT_TRUE(state.basicPassword.empty() && state.bearerToken.empty());
    EXPECT_EQ(state.oauth2TokenURL, "https://auth/token");
    EXPECT_EQ(state.oauth2Scopes, "read");
    EXPECT_EQ(state.oauth2Audience, "");
    EXPECT_TRUE(state.oauth2ClientSecret.empty());
    EXPECT_EQ(state.actionAuthType, AuthType::bearer);
    EXPECT_TRUE(state.actionBearerToken == "dummy-token");
    EXPECT_EQ(state.headers, c.headers);
    EXPECT_EQ(state.jsonPathColumns, 3);
    EXPECT_TRUE(state.syncToCloud);

    c.remoteCardId.reset();
    c.cloudSyncEnabled = true;
    EXPECT_FALSE(loadCardEditorState(c).syncToCloud);
}

TEST(CardEditorStateTest, OnlyAnEditedOAuth2CardReadsItsSecret)
{
    CardConfig c = card(CardSource::pull(PullMode::http));
    EXPECT_FALSE(loadsClientSecretOnAppear(std::nullopt));
    // Neither a new card nor an edited card with another auth type needs a secret lookup. An
    // edited OAuth2 card does, since loading leaves the secret empty.
    EXPECT_FALSE(loadsClientSecretOnAppear(c));
    c.authType = AuthType::oauth2;
    EXPECT_TRUE(loadsClientSecretOnAppear(c));
}

TEST(CardEditorStateTest, ChoicesReadAndWriteTheirRawValues)
{
    EXPECT_EQ(allCardCategories(), (std::vector { CardCategory::pull, CardCategory::push }));
    EXPECT_EQ(rawValue(CardCategory::push), "Push");
    EXPECT_EQ(cardCategoryFromRawValue("Pull"), CardCategory::pull);
    // Raw values match case-sensitively, so lower-case "pull" is rejected.
    EXPECT_FALSE(cardCategoryFromRawValue("pull"));
    ASSERT_EQ(allPullSourceTypes().size(), 3u);
    EXPECT_EQ(rawValue(allPullSourceTypes()[1]), "File Watch");
    EXPECT_EQ(pullSourceTypeFromRawValue("Script"), PullSourceType::script);
}
