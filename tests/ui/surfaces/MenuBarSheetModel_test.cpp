/*
 * Exercises the model behind the menu bar sheet: per-card row lists, enabled counts and sheet
 * height, locale-formatted extraction values, the config produced when a row's switch is flipped,
 * and the batch of configs a Hide All produces. Helpers build numeric items with a menu bar flag,
 * JSONPath extractions with fresh ids, and simple cards with a chosen default, on top of the
 * shared surface fixtures. Some tests use rows built from one config against a later config, so a
 * row must still resolve after its card has changed.
 */
#include "ui/surfaces/MenuBarSheetModel.h"

#include "ui/surfaces/SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::surfacetest;

namespace {

// An empty title keeps whatever title numberItem gave the item; the value 1 only fills it.
CardData flagged(const std::string &id, bool on, const std::string &title = {})
{
    CardData d = numberItem(id, 1);
    d.menuBar = on;
    if (!title.empty())
        d.title = title;
    return d;
}

// Each call gets a fresh random id, and the path is "$." plus the title, so an empty title gives
// just "$.".
JSONPathExtraction extraction(const std::string &title, bool on)
{
    JSONPathExtraction e;
    e.id = Uuid::random();
    e.path = "$." + title;
    e.title = title;
    e.menuBar = on;
    return e;
}

CardState simpleCard(bool defaultOn)
{
    CardState s = card("simple", CardFetchResult::simple("42"));
    s.config.defaultMenuBar = defaultOn;
    return s;
}

} // namespace

TEST(MenuBarSheetModel, CountsRowsAndHeight)
{
    CardState extractions = card("ex", CardFetchResult::error("down", CardErrorType::unknown));
    extractions.config.jsonPathExtractions = { extraction("a", true), extraction("b", true),
                                               extraction("c", true) };
    CardState items = structuredCard("items", { flagged("x", true), flagged("y", true) });
    CardState empty = structuredCard("empty", {});
    empty.config.defaultMenuBar = true;
    std::vector<CardState> states { extractions, items, simpleCard(true), empty };
    // 3 extractions plus 2 flagged items plus the simple card's default make 6; the empty
    // structured card adds nothing although defaultMenuBar is on.
    EXPECT_EQ(enabledItemCount(states), 6);
    // A header and three extraction rows, a header and two item rows, one default row for the
    // simple card and one for the empty card.
    EXPECT_EQ(rowCount(states), 4 + 3 + 1 + 1);
    // 60 fixed plus 40 per row: 9 rows give 420.
    EXPECT_EQ(menuBarSheetHeight(states), 60 + 40 * 9);
    // The line reports the count even when it exceeds the maximum.
    EXPECT_EQ(countLine(6, kMaxMenuBarItems), "6 of 5 max");

    // Suppression counts only where no override decides; extractions ignore it.
    states[1].config.menuBarSuppressed = true;
    states[1].config.menuBarItemOverrides["x"] = true;
    states[0].config.menuBarSuppressed = true;
    // The items card now counts only x through its override while y falls to suppression;
    // extractions keep their 3 and the simple card 1, giving 5.
    EXPECT_EQ(enabledItemCount(states), 3 + 1 + 1);

    std::vector<CardState> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(simpleCard(false));
    // Twelve rows would need 60 + 480 = 540; the height is capped at 500.
    EXPECT_EQ(menuBarSheetHeight(many), 500);
    EXPECT_GT(menuBarSheetHeight({}), 60); // the empty state gets room
}

TEST(MenuBarSheetModel, RowsByCardShape)
{
    CardState extractions = card("ex", CardFetchResult::structured({ numberItem("v", 1234.5678) }, 1));
    JSONPathExtraction untitled = extraction("", false);
    extractions.config.jsonPathExtractions = { extraction("v", true), untitled };
    // A header row comes first, then one row per extraction in order.
    const auto rows = menuBarRows(extractions, "en_US");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind(), MenuBarRow::Kind::header);
    // The number item matched by the extraction title "v" is rounded to two decimals.
    EXPECT_EQ(rows[1].detail, "1234.57");
    EXPECT_TRUE(rows[1].initialOn);
    EXPECT_EQ(rows[2].label, "$.");
    EXPECT_EQ(rows[2].detail, std::nullopt);

    // A simple card gets a single default row and no header.
    const auto simple = menuBarRows(simpleCard(true), "en_US");
    ASSERT_EQ(simple.size(), 1u);
    EXPECT_EQ(simple[0].kind(), MenuBarRow::Kind::defaultRow);
    EXPECT_TRUE(simple[0].initialOn);
}

TEST(MenuBarSheetModel, ExtractionValueLine)
{
    JSONPathExtraction e = extraction("temp", true);
    CardData byId = item(e.id.toString(), CardValueType::gauge);
    byId.title = "other";
    CardData untitled = textItem("u", "hello");
    untitled.title = "";
    const struct
    {
        std::vector<CardData> items;
        std::string locale;
        std::optional<std::string> line;
    } cases[] = {
        { { numberItem("temp", 1234.5678) }, "en_US", "1234.57" },
        { { numberItem("temp", 3.14159) }, "en_US", "3.14" },
        { { numberItem("temp", 42) }, "en_US", "42" },
        { { numberItem("temp", 1234.5678) }, "de_DE", "1234,57" },
        { { byId }, "en_US", std::nullopt },
        { { textItem("temp", "warm") }, "en_US", "warm" },
        { { textItem("other", "warm") }, "en_US", std::nullopt },
    };
    for (const auto &c : cases) {
        // Each case runs against a structured result holding those items; nullopt means no value
        // line is shown. 1234.5678 rounds to 1234.57, 3.14159 to 3.14, 42 keeps no decimals, de_DE
        // uses a comma, and neither the item carrying the extraction's uuid as id nor a text item
        // with another id yields a line.
        EXPECT_EQ(extractionValueLine(e, CardFetchResult::structured(c.items, 1), c.locale), c.line);
    }
    JSONPathExtraction blank = extraction("", true);
    // An untitled extraction picks up the untitled text item's value.
    EXPECT_EQ(extractionValueLine(blank, CardFetchResult::structured({ untitled }, 1), "en_US"), "hello");
    // A simple result never yields an extraction value line.
    EXPECT_EQ(extractionValueLine(e, CardFetchResult::simple("1"), "en_US"), std::nullopt);
}

TEST(MenuBarSheetModel, FlipsAndSharedOverrides)
{
    // Both items share the title "CPU", so one override keyed by that title governs both rows.
    CardState s = structuredCard("twins", { flagged("a", false, "CPU"), flagged("b", true, "CPU") });
    s.config.menuBarSuppressed = true;
    const auto rows = menuBarRows(s, "en_US");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[1].initialOn);
    EXPECT_FALSE(rows[2].initialOn); // suppressed

    // Switching a row on stores the override under the item title rather than its id and clears
    // the card-wide suppression.
    const CardConfig on = *flippedConfig(rows[1], s.config, true);
    EXPECT_EQ(on.menuBarItemOverrides.at("CPU"), true);
    EXPECT_FALSE(on.menuBarSuppressed);
    s.config = on;
    // The twin row follows the shared override.
    EXPECT_EQ(watchedValue(rows[2], s), true);
    EXPECT_TRUE(followedSwitch(rows[2], s));
    const CardConfig off = *flippedConfig(rows[1], s.config, false);
    EXPECT_FALSE(off.menuBarSuppressed); // switching off leaves suppression alone

    CardState d = simpleCard(false);
    const auto def = menuBarRows(d, "en_US");
    // The default row switched on sets defaultMenuBar and also clears suppression.
    const CardConfig defOn = *flippedConfig(def[0], d.config, true);
    EXPECT_TRUE(defOn.defaultMenuBar);
    EXPECT_FALSE(defOn.menuBarSuppressed);

    CardState ex = card("ex");
    ex.config.jsonPathExtractions = { extraction("t", false) };
    const auto exRows = menuBarRows(ex, "en_US");
    // The row points at the extraction, so flipping sets that extraction's menuBar flag in the
    // returned config.
    EXPECT_TRUE(flippedConfig(exRows[1], ex.config, true)->jsonPathExtractions[0].menuBar);
    ex.config.jsonPathExtractions.clear(); // removed meanwhile: nothing to save
    // With the extraction gone the row no longer resolves, and nullopt tells the caller there is
    // nothing to save.
    EXPECT_EQ(flippedConfig(exRows[1], ex.config, true), std::nullopt);
}

TEST(MenuBarSheetModel, HideAllChangesOnlyCardsThatShowSomething)
{
    CardState off = simpleCard(false);
    off.config.menuBarSuppressed = true;
    CardState items = structuredCard("items", { flagged("x", true), flagged("y", false) });
    items.config.menuBarSuppressed = true; // x still on by its own flag for Hide All
    CardState ex = card("ex");
    ex.config.jsonPathExtractions = { extraction("t", true) };
    // Only cards that show something get a change, in input order: off is skipped, while items, ex
    // and the default-on simple card get one each.
    const auto changes = hideAllChanges({ off, items, ex, simpleCard(true) });
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].id, items.id);
    // Only x is overridden off; y was already off and gets no entry.
    EXPECT_EQ(changes[0].menuBarItemOverrides, (std::map<std::string, bool> { { "x", false } }));
    EXPECT_FALSE(changes[1].jsonPathExtractions[0].menuBar);
    // The default-on card is marked suppressed and also has defaultMenuBar cleared.
    EXPECT_TRUE(changes[2].menuBarSuppressed);
    EXPECT_FALSE(changes[2].defaultMenuBar);

    std::vector<CardState> after { off, items, ex };
    // Applies changes[0] to items and changes[1] to ex; off keeps its config and still shows
    // nothing.
    for (std::size_t i = 0; i < 2; ++i)
        after[i + 1].config = changes[i];
    EXPECT_EQ(enabledItemCount(after), 0);
}
