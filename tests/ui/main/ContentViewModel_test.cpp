/*
 * Tests the pure content-view model functions against hand-built card states. These functions
 * decide which cards go into the visible and hidden lists, what the header buttons show, how the
 * menu-bar toggle rewrites a config, where arrow keys move the selection, which card Delete may
 * remove, how a drop becomes a move, and whether a shown tile must be refreshed. The helpers give
 * each card a fresh random id and copy it into the state's own id. Most tests compare the lists by
 * card name, so list order is checked as well as membership.
 */
#include "ui/main/ContentViewModel.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::contentView;

namespace {

// By default this is an unhidden HTTP pull card. The state id is set from the config id because
// the list functions key on the state id. Each call draws a new random id, so cards from separate
// calls have distinct ids unless a test copies one.
CardState card(const std::string &name, CardSource source = CardSource::pull(PullMode::http),
               bool hidden = false)
{
    CardState s;
    s.config.id = Uuid::random();
    s.config.name = name;
    s.config.source = std::move(source);
    s.config.hidden = hidden;
    s.id = s.config.id;
    return s;
}

CardState hiddenCard(const std::string &name)
{
    return card(name, CardSource::pull(PullMode::http), true);
}

// The push source is "ai-" plus the name. The expectations below leave cards with this source out
// of both the visible and the hidden list.
CardState agentCard(const std::string &name, bool hidden = false)
{
    return card(name, CardSource::push("ai-" + name), hidden);
}

// Turns a list of state pointers back into names, so the order a function returns can be compared
// as plain strings.
std::vector<std::string> names(const std::vector<const CardState *> &states)
{
    std::vector<std::string> out;
    for (const CardState *s : states)
        out.push_back(s->config.name);
    return out;
}

// Both the id and the title are set from the title, and the item's own menuBar flag decides
// whether it is shown. toggledMenuBar writes its overrides under these titles.
CardData item(const std::string &title, bool menuBar)
{
    CardData d;
    d.id = title;
    d.title = title;
    d.setValue(CardValue::text("v"));
    d.menuBar = menuBar;
    return d;
}

} // namespace

// "x-ai" and "AI-x" are push sources that do not start with lowercase "ai-", so they are listed as
// ordinary cards. "hidden-agent" is hidden but still appears in neither list.
TEST(ContentViewModelTest, ListsSplitByHiddenAndLeaveAgentCardsOut)
{
    const std::vector<CardState> states {
        hiddenCard("h1"),
        card("a"),
        agentCard("claude"),
        card("x-ai", CardSource::push("x-ai")),
        card("AI-x", CardSource::push("AI-x")),
        agentCard("hidden-agent", true),
        hiddenCard("h2"),
    };
    EXPECT_EQ(names(visibleCardStates(states)), (std::vector<std::string> { "a", "x-ai", "AI-x" }));
    EXPECT_EQ(names(hiddenCardStates(states)), (std::vector<std::string> { "h1", "h2" }));
    // Any stored card hides the welcome, even when every card is an agent's; only an empty store
    // shows it.
    EXPECT_FALSE(showsEmptyState(states));
    // Only agent cards: the list (with its header) shows, not the welcome.
    EXPECT_FALSE(showsEmptyState({ agentCard("a") }));
    EXPECT_TRUE(showsEmptyState({}));

    // The section shows only when the first argument is true and the count is positive; a false
    // flag with 3 cards, or a true flag with 0, gives false.
    EXPECT_TRUE(showsHiddenSection(true, 1));
    EXPECT_FALSE(showsHiddenSection(true, 0));
    EXPECT_FALSE(showsHiddenSection(false, 3));
}

// The twin copies the first card's id, so only the first occurrence counts. Its later name and
// hidden flag are ignored, which keeps it out of the hidden list too.
TEST(ContentViewModelTest, ACardIdHeldTwiceIsListedOnceAtItsFirstPlace)
{
    CardState first = card("first");
    CardState twin = first;
    twin.config.name = "twin";
    twin.config.hidden = true; // must not show up in the hidden section either
    const std::vector<CardState> states { first, card("b"), twin };
    EXPECT_EQ(names(visibleCardStates(states)), (std::vector<std::string> { "first", "b" }));
    EXPECT_TRUE(hiddenCardStates(states).empty());
}

TEST(ContentViewModelTest, HeaderRow)
{
    // The first argument is the number of hidden cards. With 0 the toggle is empty and only the
    // three fixed buttons remain.
    const HeaderRowModel none = headerRow(0, true);
    EXPECT_EQ(none.menuBar,
              (HeaderButton { "menubar.dock.rectangle", SystemColor::secondary, "Manage tray items" }));
    EXPECT_EQ(none.add, (HeaderButton { "plus.circle.fill", SystemColor::blue, "Add new card" }));
    EXPECT_EQ(none.refresh,
              (HeaderButton { "arrow.clockwise", SystemColor::secondary, "Refresh all cards" }));
    EXPECT_FALSE(none.hiddenToggle);

    // With the section closed, the toggle offers to show the cards and puts the count in its
    // tooltip. With it open, the icon becomes "eye" in blue and the count is dropped.
    EXPECT_EQ(headerRow(2, false).hiddenToggle,
              (HeaderButton { "eye.slash", SystemColor::secondary, "Show hidden cards (2)" }));
    EXPECT_EQ(headerRow(2, true).hiddenToggle,
              (HeaderButton { "eye", SystemColor::blue, "Hide hidden cards" }));

    // Three hidden cards, one of them an agent's: counted as two.
    const std::vector<CardState> states { hiddenCard("a"), hiddenCard("b"), agentCard("c", true) };
    // The count comes from hiddenCardStates, which skips the agent card: 3 hidden minus 1 agent
    // gives "(2)".
    EXPECT_EQ(headerRow(hiddenCardStates(states).size(), false).hiddenToggle->toolTip,
              "Show hidden cards (2)");
}

TEST(ContentViewModelTest, MenuBarToggleCases)
{
    // Extractions: one on of two turns both off and clears the card flag; again turns all on.
    CardState extracted = card("e");
    // Only extraction 1 is on. Because any extraction is on, the toggle turns both off and clears
    // defaultMenuBar.
    extracted.config.jsonPathExtractions.resize(2);
    extracted.config.jsonPathExtractions[1].menuBar = true;
    extracted.config.defaultMenuBar = true;
    CardConfig off = toggledMenuBar(extracted);
    EXPECT_FALSE(off.jsonPathExtractions[0].menuBar);
    EXPECT_FALSE(off.jsonPathExtractions[1].menuBar);
    EXPECT_FALSE(off.defaultMenuBar);
    extracted.config = off;
    // Now none is on, so the same toggle turns every extraction on and sets defaultMenuBar.
    const CardConfig on = toggledMenuBar(extracted);
    EXPECT_TRUE(on.jsonPathExtractions[0].menuBar && on.jsonPathExtractions[1].menuBar);
    EXPECT_TRUE(on.defaultMenuBar);

    // Items shown by their own flags: overrides false for every title, suppressed; then back.
    CardState pushed = card("p", CardSource::push("p"));
    // "cpu" is shown by its own flag and "mem" is not. One shown item is enough for the first
    // toggle to write false for every title and set menuBarSuppressed. The second toggle writes
    // true for each title and clears suppression.
    pushed.result = CardFetchResult::structured({ item("cpu", true), item("mem", false) }, 1);
    CardConfig first = toggledMenuBar(pushed);
    EXPECT_EQ(first.menuBarItemOverrides,
              (std::map<std::string, bool> { { "cpu", false }, { "mem", false } }));
    EXPECT_TRUE(first.menuBarSuppressed);
    EXPECT_FALSE(first.defaultMenuBar);
    pushed.config = first;
    const CardConfig second = toggledMenuBar(pushed);
    EXPECT_EQ(second.menuBarItemOverrides,
              (std::map<std::string, bool> { { "cpu", true }, { "mem", true } }));
    EXPECT_FALSE(second.menuBarSuppressed);

    // Simple text (and results without items): the card flag flips, suppression takes the old value.
    for (const CardFetchResult &result : { CardFetchResult::simple("42"), CardFetchResult::structured({}, 1),
                                           CardFetchResult::awaitingPush() }) {
        CardState simple = card("s");
        simple.result = result;
        simple.config.defaultMenuBar = true;
        const CardConfig flipped = toggledMenuBar(simple);
        EXPECT_FALSE(flipped.defaultMenuBar);
        EXPECT_TRUE(flipped.menuBarSuppressed);
        simple.config = flipped;
        // Toggling from false turns the flag back on, and suppression takes the old false.
        EXPECT_TRUE(toggledMenuBar(simple).defaultMenuBar);
        EXPECT_FALSE(toggledMenuBar(simple).menuBarSuppressed);
    }
}

TEST(ContentViewModelTest, ArrowKeysWalkEveryCardInStoredOrder)
{
    // The selection walks every stored card, agent and hidden ones included, in stored order and
    // without wrapping.
    const std::vector<CardState> states { agentCard("agent"), hiddenCard("h"), card("a") };
    const Uuid agent = states[0].id, h = states[1].id, a = states[2].id;
    struct Case
    {
        std::optional<Uuid> selected;
        ArrowKey key;
        Uuid expected;
    };
    const Case cases[] = {
        { std::nullopt, ArrowKey::down, agent }, // nothing selected: the first card, even an agent's
        { std::nullopt, ArrowKey::up, agent },
        { Uuid::random(), ArrowKey::down, agent }, // a selection that is gone counts as none
        { agent, ArrowKey::down, h },
        { a, ArrowKey::down, a }, // stays at the last
        { agent, ArrowKey::up, agent }, // stays at the first
        { a, ArrowKey::up, h },
    };
    for (const Case &c : cases)
        EXPECT_EQ(arrowSelection(states, c.selected, c.key), c.expected);
    // An empty list gives no selection, even when an id is passed as selected.
    EXPECT_EQ(arrowSelection({}, a, ArrowKey::down), std::nullopt);
}

TEST(ContentViewModelTest, DeleteOnlyActsOnACardTheUserCanSee)
{
    // The third argument says whether the hidden section is open. A pointer into the vector comes
    // back only when that card's row would be listed.
    const std::vector<CardState> states { card("a"), hiddenCard("h"), agentCard("agent") };
    EXPECT_EQ(deleteTarget(states, states[0].id, false), &states[0]);
    EXPECT_EQ(deleteTarget(states, states[1].id, false), nullptr); // its row is not shown
    EXPECT_EQ(deleteTarget(states, states[1].id, true), &states[1]);
    EXPECT_EQ(deleteTarget(states, states[2].id, true), nullptr); // agent cards are never listed
    EXPECT_EQ(deleteTarget(states, std::nullopt, true), nullptr);
    EXPECT_EQ(deleteTarget(states, Uuid::random(), true), nullptr);
}

TEST(ContentViewModelTest, DropMoves)
{
    // Moves are indexes into the full stored order, so the hidden card at 0 shifts every visible
    // card's index by one.
    const std::vector<CardState> states { hiddenCard("h"), card("a"), card("b"), card("c"), card("d") };
    auto text = [&](int i) {
        return states[i].id.toString();
    };
    // The drop below uses a lowercased copy of the id text and still expects a match.
    auto lower = [](std::string s) {
        for (char &ch : s)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    // Card 1 dropped on card 3 gives from 1 to 3, and card 4 dropped on card 1 gives from 4 to 1.
    EXPECT_EQ(dropMove(states, { text(1) }, states[3].id), (CardMove { 1, 3 }));
    EXPECT_EQ(dropMove(states, { text(4) }, states[1].id), (CardMove { 4, 1 }));
    EXPECT_EQ(dropMove(states, { lower(text(2)), text(4) }, states[1].id),
              (CardMove { 2, 1 })); // first string only
    EXPECT_EQ(dropMove(states, {}, states[1].id), std::nullopt);
    EXPECT_EQ(dropMove(states, { "not a card" }, states[1].id), std::nullopt);
    // A leading space is not trimmed, so that id text no longer parses and nothing moves.
    EXPECT_EQ(dropMove(states, { " " + text(1) }, states[2].id), std::nullopt);
    // Both the dragged id and the target must still be in the list, or there is no move.
    EXPECT_EQ(dropMove(states, { Uuid::random().toString() }, states[1].id), std::nullopt); // deleted card
    EXPECT_EQ(dropMove(states, { text(1) }, Uuid::random()), std::nullopt);
}

TEST(ContentViewModelTest, TileNeedsUpdateOnlyWhenTheCardChanged)
{
    CardState shown = card("a");
    shown.result = CardFetchResult::structured({ item("cpu", false) }, 1);
    shown.lastUpdated = std::chrono::system_clock::time_point(std::chrono::seconds(10));
    // An unchanged state needs no update; each change below must be enough on its own to trigger
    // one.
    EXPECT_FALSE(tileNeedsUpdate(shown, shown));

    // Each entry pairs a name with one change. The loop applies it to a fresh copy, so every
    // change is checked alone and the name reports which one failed.
    std::vector<std::pair<const char *, std::function<void(CardState &)>>> changes {
        { "revision",
          [](CardState &s) {
              ++s.revision; // an item value changed under the same time stamp
          } },
        { "stamp",
          [](CardState &s) {
              s.lastUpdated = std::chrono::system_clock::time_point(std::chrono::seconds(11));
          } },
        { "loading",
          [](CardState &s) {
              s.isLoading = true;
          } },
        { "stale",
          [](CardState &s) {
              s.isStale = true;
          } },
        { "error",
          [](CardState &s) {
              s.currentError = CardState::CurrentError { "x", CardErrorType::timeout };
          } },
        { "cached",
          [](CardState &s) {
              s.cachedResult = s.result;
          } },
        { "config",
          [](CardState &s) {
              s.config.name = "b";
          } },
        { "actions",
          [](CardState &s) {
              // Assigning an empty action list still counts as a change.
              s.actions = std::vector<CardAction> {};
          } },
        { "kind",
          [](CardState &s) {
              s.result = CardFetchResult::simple("1");
          } },
        { "items",
          [](CardState &s) {
              s.result = CardFetchResult::structured({ item("mem", false) }, 1);
          } },
        { "columns",
          [](CardState &s) {
              // The same item with 2 columns instead of 1 also needs an update.
              s.result = CardFetchResult::structured({ item("cpu", false) }, 2);
          } },
    };
    for (const auto &[name, change] : changes) {
        CardState current = shown;
        change(current);
        EXPECT_TRUE(tileNeedsUpdate(shown, current)) << name;
    }
}
