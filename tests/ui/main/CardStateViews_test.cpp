/*
 * Checks the pure models that turn a card's state or fetch result into what the stale badge, stale
 * banner, error view, awaiting-push view, last-updated line and file repair banner show. Each
 * model function takes a CardState or CardFetchResult and returns a struct with `visible` plus
 * texts, a symbol name and a tint. The tests pin those strings and tints for each error type. The
 * last test checks that every symbol name these models use exists in SymbolCatalog and draws
 * visible ink.
 */
#include "ui/main/CardStateViews.h"

#include "model/CardData.h"
#include "model/Json.h"

#include "ui/style/SymbolCatalog.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// Builds a state marked stale, with a current error only when a type is given. Passing nullopt
// gives a stale state with no error.
CardState staleState(std::optional<CardErrorType> type, std::string message = "boom")
{
    CardState state;
    state.isStale = true;
    if (type)
        state.currentError = CardState::CurrentError { std::move(message), *type };
    return state;
}

} // namespace

// With no error type, the badge falls back to the orange triangle and a "network error" tooltip.
// Offline is gray, server error is yellow, and types without their own phrase share the generic
// "due to error" tooltip.
TEST(CardStateViews, BadgeLooksFollowTheErrorType)
{
    struct Case
    {
        std::optional<CardErrorType> type;
        std::string symbol;
        StateTint tint;
        std::string tooltip;
    };
    const std::string due = "Showing cached data due to error";
    const Case cases[] = {
        { std::nullopt, "exclamationmark.triangle", StateTint::orange,
          "Showing cached data due to network error" },
        { CardErrorType::offline, "wifi.slash", StateTint::gray, "Showing cached data - Device is offline" },
        { CardErrorType::unavailable, "exclamationmark.triangle.fill", StateTint::orange,
          "Showing cached data - Server unavailable" },
        { CardErrorType::invalidURL, "link.badge.xmark", StateTint::orange, due },
        { CardErrorType::timeout, "clock.badge.exclamationmark", StateTint::orange,
          "Showing cached data - Request timed out" },
        { CardErrorType::parseError, "doc.badge.exclamationmark", StateTint::orange, due },
        { CardErrorType::serverError, "server.rack.badge.exclamationmark", StateTint::yellow,
          "Showing cached data - Server error" },
        { CardErrorType::authenticationError, "lock.slash", StateTint::orange, due },
        { CardErrorType::jsonPathError, "doc.text.magnifyingglass", StateTint::orange, due },
        { CardErrorType::unknown, "questionmark.circle", StateTint::orange, due },
    };
    for (const Case &c : cases) {
        const StaleBadgeModel badge = staleBadge(staleState(c.type));
        SCOPED_TRACE(c.symbol);
        EXPECT_TRUE(badge.visible);
        EXPECT_EQ(badge.text, "Cached");
        EXPECT_EQ(badge.symbol, c.symbol);
        EXPECT_EQ(badge.tint, c.tint);
        EXPECT_EQ(badge.tooltip, c.tooltip);
    }
    CardState fresh;
    // A default state is not stale, so the badge is hidden.
    EXPECT_FALSE(staleBadge(fresh).visible);
}

// The banner needs both the stale flag and a current error; either one alone keeps it hidden.
TEST(CardStateViews, BannerNeedsStaleStateWithAnError)
{
    EXPECT_FALSE(staleBanner(staleState(std::nullopt)).visible);
    CardState notStale = staleState(CardErrorType::timeout);
    notStale.isStale = false;
    EXPECT_FALSE(staleBanner(notStale).visible);

    const std::string longMessage(400, 'x');
    const StaleBannerModel banner = staleBanner(staleState(CardErrorType::serverError, longMessage));
    EXPECT_TRUE(banner.visible);
    // The model keeps the full 400-character message. Cutting long messages is left to the widget,
    // which the widget tests check at two lines.
    EXPECT_EQ(banner.message, longMessage);
    EXPECT_EQ(banner.tint, StateTint::yellow);
    EXPECT_EQ(banner.symbol, "server.rack.badge.exclamationmark");
    EXPECT_EQ(banner.tag, "Cached");
}

TEST(CardStateViews, ErrorContentTitlesTintsAndRetryLine)
{
    struct Case
    {
        CardErrorType type;
        std::string title;
        StateTint tint;
    };
    // The error view's tints differ from the badge's: invalid URL, parse, auth and JSONPath errors
    // are red here, and unknown is gray.
    const Case cases[] = {
        { CardErrorType::offline, "Offline", StateTint::gray },
        { CardErrorType::unavailable, "Unavailable", StateTint::orange },
        { CardErrorType::invalidURL, "Invalid URL", StateTint::red },
        { CardErrorType::timeout, "Timeout", StateTint::orange },
        { CardErrorType::parseError, "Parse Error", StateTint::red },
        { CardErrorType::serverError, "Server Error", StateTint::yellow },
        { CardErrorType::authenticationError, "Auth Failed", StateTint::red },
        { CardErrorType::jsonPathError, "JSONPath Error", StateTint::red },
        { CardErrorType::unknown, "Error", StateTint::gray },
    };
    for (const Case &c : cases) {
        const StatusContentModel model = errorContent(CardFetchResult::error("went wrong", c.type));
        SCOPED_TRACE(c.title);
        EXPECT_TRUE(model.visible);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.tint, c.tint);
        EXPECT_EQ(model.message, "went wrong");
        // Only the offline error gets a retry footnote; every other type expects an empty one.
        EXPECT_EQ(model.footnote, c.type == CardErrorType::offline ? "Will retry when online" : "");
    }
    EXPECT_EQ(errorContent(CardFetchResult::error("x", CardErrorType::authenticationError)).symbol,
              "lock.slash");
    // Results that are not errors give an invisible error view.
    EXPECT_FALSE(errorContent(CardFetchResult::simple("ok")).visible);
    EXPECT_FALSE(errorContent(CardFetchResult::awaitingPush()).visible);
}

TEST(CardStateViews, AwaitingPushOnlyForAwaitingResults)
{
    const StatusContentModel model = awaitingPushContent(CardFetchResult::awaitingPush());
    EXPECT_TRUE(model.visible);
    EXPECT_EQ(model.symbol, "arrow.down.to.line");
    EXPECT_EQ(model.tint, StateTint::blue);
    EXPECT_EQ(model.title, "Waiting for data");
    EXPECT_EQ(model.message, "Push data to this card to see it here");
    EXPECT_FALSE(awaitingPushContent(CardFetchResult::simple("1")).visible);
    EXPECT_FALSE(awaitingPushContent(CardFetchResult::error("e", CardErrorType::offline)).visible);
}

// `now` is far from the epoch so that `now - age` never goes below it. Ages under 24 hours show
// truncated whole hours, so 23h59m reads "23h ago". From 24 hours on, whole days are shown, so 47h
// reads "1d ago". A date after `now` reads "0h ago".
TEST(CardStateViews, RelativeTimeInWholeHoursThenDays)
{
    const auto now = system_clock::time_point(hours(1000000));
    const std::pair<system_clock::duration, std::string> cases[] = {
        { minutes(30), "0h ago" }, { seconds(0), "0h ago" },
        { hours(5), "5h ago" },    { hours(23) + minutes(59), "23h ago" },
        { hours(24), "1d ago" },   { hours(47), "1d ago" },
        { hours(48), "2d ago" },   { hours(24 * 400), "400d ago" },
        { -hours(3), "0h ago" }, // a date ahead of this clock
    };
    for (const auto &[age, text] : cases)
        EXPECT_EQ(relativeTime(now - age, now), text);
}

// The line needs all three: a push source, the stale flag and a last-success date. The text is
// "Last updated " followed by the relative time.
TEST(CardStateViews, StaleIndicatorOnlyForStalePushCardsWithADate)
{
    const auto now = system_clock::time_point(hours(1000));
    CardState state;
    state.config.source = CardSource::push("feed");
    state.isStale = true;
    state.lastSuccessfulUpdate = now - hours(5);
    const StaleIndicatorModel shown = staleIndicator(state, now);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.text, "Last updated 5h ago");
    EXPECT_EQ(shown.symbol, "clock.badge.exclamationmark");

    CardState notStale = state;
    notStale.isStale = false;
    CardState noDate = state;
    noDate.lastSuccessfulUpdate.reset();
    CardState pull = state;
    // A pull source hides the line even when the card is stale and has a date.
    pull.config.source = CardSource::pull(PullMode::http);
    for (const CardState &s : { notStale, noDate, pull })
        EXPECT_FALSE(staleIndicator(s, now).visible);
}

// One state, the true one: a file card that reads its file shows the contents and no repair
// banner, whether a bookmark is stored or not (an imported card has none); the banner comes
// with the failures that ask for the file to be chosen again.
TEST(CardStateViews, RepairBannerOnlyWhenAccessToTheFileWasLost)
{
    const CardData contents =
        CardData::fromJson(Json::parse(R"({"title":"Log","type":"text","value":"line"})"));
    const CardFetchResult read = CardFetchResult::structured({ contents }, 1);
    const CardFetchResult denied = CardFetchResult::error("Access denied - please re-select the file",
                                                          CardErrorType::authenticationError);
    const CardFetchResult missing = CardFetchResult::error("File not found", CardErrorType::parseError);
    struct Case
    {
        const char *name;
        CardSource source;
        bool bookmark;
        CardFetchResult result;
        std::optional<CardErrorType> staleError; // the state is stale with this error
        bool visible;
    };
    // The banner shows only for file-pull cards whose result, or stale error, is an authentication
    // error. A stored bookmark makes no difference. A missing file reports a parse error and gets
    // no banner, and an HTTP card with the same denial gets none either.
    const Case cases[] = {
        { "imported, read by its path", CardSource::pull(PullMode::file), false, read, std::nullopt, false },
        { "with a bookmark, read", CardSource::pull(PullMode::file), true, read, std::nullopt, false },
        { "not read yet", CardSource::pull(PullMode::file), false, CardFetchResult::simple(""), std::nullopt,
          false },
        { "access denied", CardSource::pull(PullMode::file), false, denied, std::nullopt, true },
        { "access denied with a bookmark", CardSource::pull(PullMode::file), true, denied, std::nullopt,
          true },
        { "a missing file has its own message", CardSource::pull(PullMode::file), false, missing,
          std::nullopt, false },
        { "cached contents, access lost since", CardSource::pull(PullMode::file), true, read,
          CardErrorType::authenticationError, true },
        { "cached contents, a passing failure", CardSource::pull(PullMode::file), true, read,
          CardErrorType::timeout, false },
        { "not a file card", CardSource::pull(PullMode::http), false, denied, std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardState state;
        state.config.source = c.source;
        if (c.bookmark)
            state.config.fileWatchBookmarkData = std::vector<std::uint8_t> { 1, 2 };
        state.result = c.result;
        if (c.staleError) {
            state.isStale = true;
            state.currentError = CardState::CurrentError { "boom", *c.staleError };
        }
        EXPECT_EQ(fileAccessRepair(state).visible, c.visible);
    }
    // A default state still gets the fixed texts, even though the banner is hidden. The button
    // scale is 1.05 under the pointer and 1.0 otherwise.
    const FileAccessRepairModel model = fileAccessRepair(CardState {});
    EXPECT_EQ(model.title, "File access lost");
    EXPECT_EQ(model.subtitle, "Re-select the file to restore access");
    EXPECT_EQ(model.buttonText, "Repair");
    EXPECT_DOUBLE_EQ(repairButtonScale(true), 1.05);
    EXPECT_DOUBLE_EQ(repairButtonScale(false), 1.0);
}

// A script card without a script (scripts' paths are not exported) says what the card list
// says, and where to choose one; other failures keep their own look.
TEST(CardStateViews, AScriptCardWithoutAScriptSaysHowToChooseOne)
{
    // The expected model replaces this raw message: when the script path is absent or empty, the
    // title and message are the two halves around the dash, with the second one capitalised.
    const CardFetchResult noScript = CardFetchResult::error(
        "No script selected \u2014 choose one in the card's editor", CardErrorType::invalidURL);
    const CardFetchResult failed = CardFetchResult::error("Script error: oops", CardErrorType::serverError);
    struct Case
    {
        const char *name;
        CardSource source;
        std::optional<std::string> scriptPath;
        CardFetchResult result;
        bool visible;
        std::string title;
        std::string message;
    };
    // A script that fails keeps the usual server-error look, and an HTTP card's invalid URL keeps
    // the usual invalid-URL title.
    const Case cases[] = {
        { "imported script card", CardSource::pull(PullMode::script), std::nullopt, noScript, true,
          "No script selected", "Choose one in the card's editor" },
        { "an empty path", CardSource::pull(PullMode::script), "", noScript, true, "No script selected",
          "Choose one in the card's editor" },
        { "a script that fails", CardSource::pull(PullMode::script), "/s.sh", failed, true, "Server Error",
          "Script error: oops" },
        { "a script that reads", CardSource::pull(PullMode::script), "/s.sh", CardFetchResult::simple("ok"),
          false, "", "" },
        { "an API card's error", CardSource::pull(PullMode::http), std::nullopt,
          CardFetchResult::error("Invalid URL format", CardErrorType::invalidURL), true, "Invalid URL",
          "Invalid URL format" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardState state;
        state.config.source = c.source;
        state.config.scriptPath = c.scriptPath;
        state.result = c.result;
        const StatusContentModel model = errorContent(state);
        EXPECT_EQ(model.visible, c.visible);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.message, c.message);
    }
}

// Covers the fixed names the views use, the look for "no error type" and every error type's look.
// At 32 pixels, each symbol must have more than 20 pixels with alpha above 128.
TEST(CardStateViews, EverySymbolTheViewsNameIsDrawn)
{
    std::vector<std::string> names { "folder.badge.questionmark",   "arrow.clockwise",
                                     "arrow.down.to.line",          "terminal",
                                     "clock.badge.exclamationmark", errorTypeLook(std::nullopt).symbol };
    for (CardErrorType type : allCardErrorTypes())
        names.push_back(errorTypeLook(type).symbol);
    for (const std::string &name : names) {
        EXPECT_TRUE(SymbolCatalog::contains(name)) << name;
        const QImage image = SymbolCatalog::image(name, 32, Qt::black);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y).alpha() > 128;
        EXPECT_GT(inked, 20) << name;
    }
}
