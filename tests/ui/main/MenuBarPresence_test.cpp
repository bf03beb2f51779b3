/*
 * Tests the precedence isInMenuBar applies: JSONPath extractions decide first, then fetched items
 * by their own flags under suppression and per-item overrides, then the card's defaultMenuBar when
 * there are no items. Also checks that isAgentCard accepts only push sources whose name starts
 * with the exact, case-sensitive prefix.
 */
#include "ui/main/MenuBarPresence.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// id equals title, so an override keyed "a" reaches item "a".
CardData item(const std::string &title, bool menuBar)
{
    CardData data;
    data.id = title;
    data.title = title;
    data.setValue(CardValue::number(1));
    data.menuBar = menuBar;
    return data;
}

JSONPathExtraction extraction(bool menuBar)
{
    JSONPathExtraction e;
    e.path = "$.x";
    e.menuBar = menuBar;
    return e;
}

} // namespace

TEST(MenuBarPresence, ExtractionsThenItemsThenTheCardDefault)
{
    // twoItems has one flagged item, noFlags none.
    const auto twoItems = CardFetchResult::structured({ item("a", true), item("b", false) }, 1);
    const auto noFlags = CardFetchResult::structured({ item("a", false) }, 1);
    struct Case
    {
        const char *name;
        std::vector<JSONPathExtraction> extractions;
        CardFetchResult result;
        bool suppressed;
        std::map<std::string, bool> overrides;
        bool defaultMenuBar;
        bool expected;
    };
    // For example "extraction on": one of two extractions is flagged, so true despite unflagged
    // items and a false default; "simple" counts as having no items and falls to the default.
    const Case cases[] = {
        // Extractions decide whatever the items say.
        { "extraction on", { extraction(false), extraction(true) }, noFlags, false, {}, false, true },
        { "extractions off", { extraction(false) }, twoItems, false, {}, true, false },
        // Items: their own flag, unless suppressed; an override wins either way.
        { "item flag", {}, twoItems, false, {}, false, true },
        { "suppressed", {}, twoItems, true, {}, true, false },
        { "override false beats flag", {}, twoItems, false, { { "a", false } }, true, false },
        { "override true beats suppression", {}, noFlags, true, { { "a", true } }, false, true },
        // Without items the card's default holds.
        { "no items", {}, CardFetchResult::structured({}, 1), false, {}, true, true },
        { "simple", {}, CardFetchResult::simple("x"), false, {}, false, false },
        { "awaiting", {}, CardFetchResult::awaitingPush(), false, {}, true, true },
        { "error", {}, CardFetchResult::error("e", CardErrorType::unknown), false, {}, true, true },
    };
    for (const Case &c : cases) {
        CardConfig config;
        config.jsonPathExtractions = c.extractions;
        config.menuBarSuppressed = c.suppressed;
        config.menuBarItemOverrides = c.overrides;
        config.defaultMenuBar = c.defaultMenuBar;
        EXPECT_EQ(isInMenuBar(config, c.result), c.expected) << c.name;
    }
}

TEST(MenuBarPresence, AgentCardsArePushCardsWithTheExactPrefix)
{
    const std::pair<CardSource, bool> cases[] = {
        { CardSource::push("ai-x"), true },
        { CardSource::push("x-ai"), false },
        { CardSource::push("AI-x"), false },
        { CardSource::pull(PullMode::http), false },
    };
    for (const auto &[source, expected] : cases) {
        CardConfig config;
        config.source = source;
        EXPECT_EQ(isAgentCard(config), expected);
    }
}
