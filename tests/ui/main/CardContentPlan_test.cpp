/*
 * Checks planContent, which sorts a card's structured items into a plain list, a grid head, a grid
 * tail and full-width rows, along with the helpers that pick each item's view. The helpers below
 * build items holding a kind's default value, wrap them in a structured fetch result with a column
 * count, and compare only the ids that land in each part. Grid placement follows an item's `type`,
 * while the view drawn for it follows its value. The last test covers the non-item results, the
 * stale line and the action bar, which planContent reads from a whole CardState.
 */
#include "ui/main/CardContentPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;

namespace {

// Id and title are both the given id, so expected ids in the cases double as positions or names.
// Tests that need the placement kind to differ from the value's kind set `type` again after this
// call.
CardData item(const std::string &id, CardValueType kind)
{
    CardData d;
    d.id = id;
    d.title = id;
    d.setValue(CardValue::defaultFor(kind));
    return d;
}

// The text replaces the default text value. `mode` becomes the display mode, and the dispatcher
// test shows that only the exact lower-case "stacked" forces the header-and-body view.
CardData textItem(const std::string &id, const std::string &text, std::optional<std::string> mode = {})
{
    CardData d = item(id, CardValueType::text);
    d.setValue(CardValue::text(text));
    d.displayMode = std::move(mode);
    return d;
}

// Keeps only key ids, so part comparisons ignore view kind, actions and index.
std::vector<std::string> ids(const std::vector<PlannedItem> &planned)
{
    std::vector<std::string> out;
    for (const PlannedItem &p : planned)
        out.push_back(p.key.id);
    return out;
}

// Both planContent flags are passed as false, so every test here plans with the same settings and
// varies only items and columns.
ContentPlan plan(std::vector<CardData> items, std::int64_t columns)
{
    return planContent(CardFetchResult::structured(std::move(items), columns), false, false);
}

using Ids = std::vector<std::string>;

} // namespace

// Every value kind must be exactly one of grid or full-width, and every compact kind must also be
// a grid kind.
TEST(CardContentPlan, KindSetsPartitionTheValueKinds)
{
    int grid = 0;
    for (CardValueType kind : allCardValueTypes()) {
        EXPECT_NE(isGridKind(kind), isFullWidthKind(kind)) << rawValue(kind);
        if (isCompactKind(kind)) {
            EXPECT_TRUE(isGridKind(kind)) << rawValue(kind);
        }
        grid += isGridKind(kind);
    }
    // Pins the size of the grid set at 13, so adding or moving a kind fails here until the count
    // is updated on purpose.
    EXPECT_EQ(grid, 13);
}

TEST(CardContentPlan, GridSplitsHeadTailAndFullWidthRows)
{
    // `list` is filled only when columns are 1 or fewer. `head` holds the full grid rows, `tail`
    // the last partial row, `leadingEmpty` the free cells before the tail, and `fullWidth` the
    // rows drawn after the grids.
    struct Case
    {
        const char *name;
        std::vector<CardValueType> kinds;
        std::int64_t columns;
        Ids list, head;
        int leadingEmpty;
        Ids tail, fullWidth;
    };
    using K = CardValueType;
    const std::vector<Case> cases = {
        { "columns 0 is a list", { K::number, K::table, K::number }, 0, { "0", "1", "2" }, {}, 0, {}, {} },
        { "columns 1 is a list", { K::number, K::number }, 1, { "0", "1" }, {}, 0, {}, {} },
        { "negative columns is a list", { K::status }, -3, { "0" }, {}, 0, {}, {} },
        { "two columns, five grid items",
          { K::number, K::number, K::number, K::number, K::number },
          2,
          {},
          { "0", "1", "2", "3" },
          0,
          { "4" },
          {} },
        { "three columns, four grid items",
          { K::text, K::gauge, K::status, K::number },
          3,
          {},
          { "0", "1", "2" },
          1,
          { "3" },
          {} },
        { "full-width items follow the grids",
          { K::table, K::number, K::number },
          2,
          {},
          { "1", "2" },
          0,
          {},
          { "0" } },
        { "only full-width items draw no grid",
          { K::table, K::log, K::code },
          3,
          {},
          {},
          0,
          {},
          { "0", "1", "2" } },
        { "four columns, one item: one free cell each side", { K::image }, 4, {}, {}, 1, { "0" }, {} },
        { "columns beyond the bound are bounded", { K::number }, 1'000'000'000'000, {}, {}, 5, { "0" }, {} },
    };
    // Items are named by their input index, so an expected id such as "3" means the fourth item
    // given.
    for (const Case &c : cases) {
        std::vector<CardData> items;
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            items.push_back(item(std::to_string(i), c.kinds[i]));
        // Worked case: with three columns and four grid items, three fill the head, "3" goes to
        // the tail, and one free cell leads it. With 10^12 columns and one item, the count is
        // bounded, so the tail gets 5 leading cells rather than a huge number.
        const ContentPlan p = plan(items, c.columns);
        EXPECT_EQ(p.result, ContentPlan::Result::items) << c.name;
        EXPECT_EQ(ids(p.list), c.list) << c.name;
        EXPECT_EQ(ids(p.gridHead), c.head) << c.name;
        EXPECT_EQ(p.tailLeadingEmpty, c.leadingEmpty) << c.name;
        EXPECT_EQ(ids(p.gridTail), c.tail) << c.name;
        EXPECT_EQ(ids(p.fullWidth), c.fullWidth) << c.name;
    }
}

// In a grid, a compact kind becomes a compact cell and drops its actions. A non-compact grid kind
// and any listed item keep their own view and their buttons.
TEST(CardContentPlan, CompactCellsOnlyInGridsAndWithoutActions)
{
    CardData number = item("n", CardValueType::number);
    // One default-constructed action is enough for the item to count as having actions.
    number.actions = std::vector<CardAction> { CardAction {} };
    CardData image = item("i", CardValueType::image);
    image.actions = number.actions;

    const ContentPlan grid = plan({ number, image }, 2);
    ASSERT_EQ(grid.gridHead.size(), 2u);
    EXPECT_EQ(grid.gridHead[0].kind, ItemViewKind::compactCell);
    EXPECT_FALSE(grid.gridHead[0].withActions);
    // A grid kind that is not compact keeps its own view and its buttons.
    EXPECT_EQ(grid.gridHead[1].kind, itemViewKind(CardValueType::image));
    EXPECT_TRUE(grid.gridHead[1].withActions);

    const ContentPlan list = plan({ number }, 1);
    ASSERT_EQ(list.list.size(), 1u);
    EXPECT_EQ(list.list[0].kind, ItemViewKind::structured);
    EXPECT_TRUE(list.list[0].withActions);

    CardData noActions = number;
    noActions.actions = std::vector<CardAction> {};
    // An empty actions vector gives no buttons, just as having no actions at all does.
    EXPECT_FALSE(plan({ noActions }, 1).list[0].withActions);
}

// The grid split and the compact cell follow the item's kind; the item view follows the value.
TEST(CardContentPlan, KindPlacesTheItemAndValueChoosesItsView)
{
    // Built with a table value and then typed as number. The reverse item below holds text but is
    // typed as table.
    CardData numberHoldingTable = item("t", CardValueType::table);
    numberHoldingTable.type = CardValueType::number;
    CardData tableHoldingText = item("x", CardValueType::text);
    tableHoldingText.type = CardValueType::table;

    // With two columns, the item typed table goes to full width even though it holds text. The
    // item typed number becomes a grid compact cell even though it holds a table.
    const ContentPlan grid = plan({ tableHoldingText, numberHoldingTable }, 2);
    // A single grid item may be planned into the head or the tail, so the test accepts either
    // part.
    ASSERT_EQ(grid.gridTail.size() + grid.gridHead.size(), 1u);
    const PlannedItem &cell = grid.gridHead.empty() ? grid.gridTail[0] : grid.gridHead[0];
    EXPECT_EQ(cell.key.id, "t");
    EXPECT_EQ(cell.kind, ItemViewKind::compactCell);
    ASSERT_EQ(grid.fullWidth.size(), 1u);
    EXPECT_EQ(grid.fullWidth[0].key.id, "x");
    EXPECT_EQ(grid.fullWidth[0].kind, ItemViewKind::structured);

    // In a list, the same item is drawn with the table view, because its value is a table.
    const ContentPlan list = plan({ numberHoldingTable }, 1);
    ASSERT_EQ(list.list.size(), 1u);
    EXPECT_EQ(list.list[0].kind, itemViewKind(CardValueType::table));
}

TEST(CardContentPlan, DispatcherPicksTheViewByValue)
{
    struct Case
    {
        CardData item;
        ItemViewKind kind;
    };
    // Text of 20 characters stays structured and 21 switches to header-and-body. Length is counted
    // in user-visible characters: 20 flags made of 40 code points count as 20 and stay structured.
    const std::vector<Case> cases = {
        { textItem("a", std::string(20, 'x')), ItemViewKind::structured },
        { textItem("b", std::string(21, 'x')), ItemViewKind::headerBody },
        // Characters as the user sees them: 20 flags are 40 code points.
        { textItem("c",
                   [] {
                       std::string s;
                       for (int i = 0; i < 20; ++i)
                           s += "\U0001F1E9\U0001F1EA";
                       return s;
                   }()),
          ItemViewKind::structured },
        { textItem("d", "short", "stacked"), ItemViewKind::headerBody },
        { textItem("e", "short", "Stacked"), ItemViewKind::structured },
        { item("f", CardValueType::number), ItemViewKind::structured },
        { item("g", CardValueType::array), ItemViewKind::structured },
        { item("h", CardValueType::progress), itemViewKind(CardValueType::progress) },
        { item("i", CardValueType::status), itemViewKind(CardValueType::status) },
        { item("j", CardValueType::gauge), itemViewKind(CardValueType::gauge) },
        { item("k", CardValueType::table), itemViewKind(CardValueType::table) },
        { item("l", CardValueType::stages), itemViewKind(CardValueType::stages) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(itemValueViewKind(c.item), c.kind) << c.item.id;
}

// A key combines the id with the item's place. The first head item keeps its key when a fourth
// item is added, but "c" gets a new key when it moves from the tail to the head.
TEST(CardContentPlan, KeysFollowIdAndPlace)
{
    using K = CardValueType;
    // Three grid items in two columns: "c" sits in the tail; a fourth moves it to the head.
    const ContentPlan before = plan({ item("a", K::number), item("b", K::number), item("c", K::number) }, 2);
    const ContentPlan after =
        plan({ item("a", K::number), item("b", K::number), item("c", K::number), item("d", K::number) }, 2);
    EXPECT_EQ(before.gridHead[0].key, after.gridHead[0].key);
    EXPECT_EQ(before.gridTail[0].key.id, "c");
    EXPECT_EQ(after.gridHead[2].key.id, "c");
    EXPECT_NE(before.gridTail[0].key, after.gridHead[2].key);

    // Repeated ids still get a key each.
    const ContentPlan twins = plan({ item("x", K::number), item("x", K::number) }, 1);
    // Two items with the same id still get different keys, so duplicate ids cannot collide.
    EXPECT_NE(twins.list[0].key, twins.list[1].key);
}

// A tile draws at most kMaxTileItems items, 50 in these cases, and counts the rest as hidden. For
// example, 4000 items give 50 drawn and 3950 hidden in both list and grid layouts.
TEST(CardContentPlan, ATileDrawsTheFirstFiftyItemsAndCountsTheRest)
{
    struct Case
    {
        std::size_t items;
        std::int64_t columns;
        std::size_t drawn;
        std::size_t hidden;
    };
    for (const Case c : { Case { 50, 1, 50, 0 }, Case { 51, 1, 50, 1 }, Case { 4000, 1, 50, 3950 },
                          Case { 4000, 3, 50, 3950 } }) {
        SCOPED_TRACE(testing::Message() << c.items << " items in " << c.columns << " columns");
        std::vector<CardData> items;
        // Items alternate between numbers (grid kinds) and 30-character texts, so the drawn items
        // are spread over several parts.
        for (std::size_t i = 0; i < c.items; ++i)
            items.push_back(i % 2 ? textItem("t" + std::to_string(i), std::string(30, 'x'))
                                  : item("n" + std::to_string(i), CardValueType::number));
        const ContentPlan p = plan(items, c.columns);
        EXPECT_EQ(p.list.size() + p.gridHead.size() + p.gridTail.size() + p.fullWidth.size(), c.drawn);
        EXPECT_EQ(p.hiddenItems, c.hidden);
        // The first ones in stored order.
        for (const auto *part : { &p.list, &p.gridHead, &p.gridTail, &p.fullWidth })
            for (const PlannedItem &planned : *part)
                EXPECT_LT(planned.index, kMaxTileItems);
    }
}

// The simple, error and awaiting-push results each map to their own plan result, with no items.
TEST(CardContentPlan, ResultCasesAndTrailingRows)
{
    CardState state;
    state.result = CardFetchResult::simple("hi");
    EXPECT_EQ(planContent(state).result, ContentPlan::Result::simple);
    state.result = CardFetchResult::error("no", CardErrorType::timeout);
    EXPECT_EQ(planContent(state).result, ContentPlan::Result::error);
    state.result = CardFetchResult::awaitingPush();
    EXPECT_EQ(planContent(state).result, ContentPlan::Result::awaitingPush);

    // The last-updated line: stale push cards with a last success only.
    state.result = CardFetchResult::structured({}, 1);
    state.isStale = true;
    state.lastSuccessfulUpdate = std::chrono::system_clock::now();
    // Stale with a last success is not enough: the line needs a push source as well, and it
    // disappears again once the date is cleared.
    EXPECT_FALSE(planContent(state).staleIndicator);
    state.config.source = CardSource::push("feed");
    EXPECT_TRUE(planContent(state).staleIndicator);
    state.lastSuccessfulUpdate.reset();
    EXPECT_FALSE(planContent(state).staleIndicator);

    // The action bar: only for a non-empty list.
    EXPECT_FALSE(planContent(state).actionsBar);
    state.actions = std::vector<CardAction> {};
    EXPECT_FALSE(planContent(state).actionsBar);
    state.actions = std::vector<CardAction> { CardAction {} };
    EXPECT_TRUE(planContent(state).actionsBar);
}
