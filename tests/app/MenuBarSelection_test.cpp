/*
 * Checks MenuBarSelection::select, which walks the cards in order and picks the items to show in
 * the menu bar. Helpers build structured cards of text items and simple cards of plain text. The
 * tests cover the limit of five items, the shortening of long texts, suppression and per-title
 * overrides, cards without a current result, and the timer flag. MenuBarAttention is fed
 * successive selections and answers whether a badge has just appeared.
 */
#include "app/MenuBarSelection.h"

#include "model/CardState.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// A text item that asks for the menu bar unless menuBar is passed as false.
CardData item(const std::string &title, const std::string &text, bool menuBar = true)
{
    CardData d;
    d.title = title;
    d.setValue(CardValue::text(text));
    d.menuBar = menuBar;
    return d;
}

// Starts from a text item and swaps its value for an empty timer, so only the value's kind
// differs.
CardData timerItem()
{
    CardData d = item("t", "");
    d.setValue(CardValue::timer({}));
    return d;
}

CardState structuredCard(std::vector<CardData> items)
{
    CardState s;
    s.result = CardFetchResult::structured(std::move(items), 1);
    return s;
}

// A card whose plain-text result shows in the menu bar only when defaultMenuBar is true.
CardState simpleCard(const std::string &text, bool defaultMenuBar = true)
{
    CardState s;
    s.config.defaultMenuBar = defaultMenuBar;
    s.result = CardFetchResult::simple(text);
    return s;
}

std::vector<std::string> texts(const MenuBarSelection &s)
{
    std::vector<std::string> out;
    for (const auto &i : s.items)
        out.push_back(i.value);
    return out;
}

TEST(MenuBarSelectionTest, AtMostFiveItemsInCardOrder)
{
    std::vector<CardState> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(structuredCard({ item("t", "c" + std::to_string(i)) }));
    EXPECT_EQ(texts(MenuBarSelection::select(six)),
              (std::vector<std::string> { "c0", "c1", "c2", "c3", "c4" }));

    std::vector<CardData> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(item("t" + std::to_string(i), "i" + std::to_string(i)));
    // Seven items in the first card already fill all five places.
    const auto sel = MenuBarSelection::select({ structuredCard(seven), structuredCard({ timerItem() }) });
    EXPECT_EQ(texts(sel), (std::vector<std::string> { "i0", "i1", "i2", "i3", "i4" }));
    EXPECT_FALSE(sel.hasTimerItems); // the second card is never looked at
}

TEST(MenuBarSelectionTest, Shortening)
{
    const std::string thirty(30, 'a');
    const std::string fiftyOne(51, 'b');
    // Length is counted in graphemes here: 29 letters plus one grapheme make 30, which fits
    // without shortening.
    const std::string emoji30 = std::string(29, 'x') + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // one grapheme
    const auto sel = MenuBarSelection::select({
        structuredCard({ item("a", thirty), item("b", thirty + "c"), item("e", emoji30) }),
        simpleCard("12 GB\nfree"),
        simpleCard(fiftyOne),
    });
    // Traced: 30 letters stay whole; 31 become 27 + "..." = 30; the simple card keeps only its
    // first line; 51 letters become 47 + "..." = 50, so a simple card's text is allowed more than
    // a structured item's.
    EXPECT_EQ(texts(sel),
              (std::vector<std::string> { thirty, std::string(27, 'a') + "...", emoji30, "12 GB",
                                          std::string(47, 'b') + "..." }));
}

TEST(MenuBarSelectionTest, OverridesSuppressionAndResultKinds)
{
    CardState pushed =
        structuredCard({ item("shown", "1"), item("hidden", "2"), item("forced", "3", false) });
    // Suppression hides "shown" and "hidden" even though both ask for the menu bar; only the item
    // forced by its override appears, although its own flag is false.
    pushed.config.menuBarSuppressed = true;
    pushed.config.menuBarItemOverrides = { { "forced", true } };

    CardState extracted = structuredCard({ item("a", "4"), item("off", "5") });
    extracted.config.menuBarSuppressed = true; // never applies with extractions
    // With an extraction present, suppression is ignored; the override for "off" still hides "5",
    // so only "4" shows.
    extracted.config.jsonPathExtractions.push_back(JSONPathExtraction {});
    extracted.config.menuBarItemOverrides = { { "off", false } };

    CardData d = item("m", "value");
    d.menuBarText = ""; // an empty menu-bar text wins over the value
    d.color = "red";
    d.menuBarBackground = "blue";
    d.menuBarIcon = "bolt";
    CardState withMenuText = structuredCard({ d });

    CardState failing;
    failing.result = CardFetchResult::error("down", CardErrorType::unknown);
    // A failing card shows neither its error nor its cached "old" text, and a card still awaiting
    // its first result shows nothing.
    failing.cachedResult = CardFetchResult::simple("old");
    failing.config.defaultMenuBar = true;
    CardState awaiting;
    awaiting.config.defaultMenuBar = true;

    const auto sel = MenuBarSelection::select(
        { pushed, extracted, failing, awaiting, simpleCard("off", false), withMenuText });
    // From six cards only three texts: the forced item, the extracted item, and the empty menu-bar
    // text.
    EXPECT_EQ(texts(sel), (std::vector<std::string> { "3", "4", "" }));
    const MenuBarItem &last = sel.items.back();
    EXPECT_EQ(last.textColor, "red");
    EXPECT_EQ(last.backgroundColor, "blue");
    EXPECT_EQ(last.icon, "bolt");
}

TEST(MenuBarSelectionTest, TimerFlagAndAttentionSound)
{
    EXPECT_TRUE(MenuBarSelection::select({ structuredCard({ timerItem() }) }).hasTimerItems);
    EXPECT_FALSE(MenuBarSelection::select({ structuredCard({ item("a", "1") }) }).hasTimerItems);

    CardState badged = simpleCard("x");
    badged.config.defaultMenuBarBackground = "not a colour"; // any text counts
    const auto withBadge = MenuBarSelection::select({ badged });
    const auto without = MenuBarSelection::select({ simpleCard("x") });
    MenuBarAttention attention;
    // update reports only a badge that appears: present first (true), still present (false), gone
    // (false), back again (true).
    EXPECT_TRUE(attention.update(withBadge));
    EXPECT_FALSE(attention.update(withBadge));
    EXPECT_FALSE(attention.update(without));
    EXPECT_TRUE(attention.update(withBadge));
}

} // namespace
} // namespace quillpane
