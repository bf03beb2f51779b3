/*
 * Tests planDesktopContent and desktopHeader. planDesktopContent splits a card's items, by desktop
 * layout, into a grid head, a tail that starts after some blank cells, full-width rows, or a plain
 * list, and picks a view kind for each item. desktopHeader picks the source symbol, colour,
 * refresh button and age for each card source.
 */
#include "ui/surfaces/DesktopCardModel.h"

#include "ui/surfaces/SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::surfacetest;

namespace {

using Ids = std::vector<std::string>;

Ids ids(const std::vector<PlannedItem> &planned)
{
    Ids out;
    for (const PlannedItem &p : planned)
        out.push_back(p.key.id);
    return out;
}

std::vector<CardData> tiles(int n)
{
    std::vector<CardData> items;
    for (int i = 0; i < n; ++i)
        items.push_back(numberItem("n" + std::to_string(i), i));
    return items;
}

// Builds one structured card named "c". In the cases below the column count matters only for the
// grid layout, which takes the card's own count.
ContentPlan plan(std::vector<CardData> items, DesktopWidgetLayout layout, std::int64_t columns = 1)
{
    return planDesktopContent(structuredCard("c", std::move(items), columns), layout);
}

} // namespace

TEST(DesktopCardModel, LayoutPlans)
{
    // col3 with a, t, b, c, g: a b c / (blank) g / t.
    const ContentPlan col3 = plan({ numberItem("a", 1), item("t", CardValueType::table), textItem("b", "x"),
                                    textItem("c", "y"), item("g", CardValueType::gauge) },
                                  DesktopWidgetLayout::col3);
    // The grid kinds fill the head row with a, b and c; the table t goes full width; the one
    // leftover, g, is put in the tail after one blank cell.
    EXPECT_EQ(col3.columns, 3);
    EXPECT_EQ(ids(col3.gridHead), (Ids { "a", "b", "c" }));
    EXPECT_EQ(col3.tailLeadingEmpty, 1);
    EXPECT_EQ(ids(col3.gridTail), (Ids { "g" }));
    EXPECT_EQ(ids(col3.fullWidth), (Ids { "t" }));

    // In every case the number of blank cells before the tail equals (columns - tail items) / 2,
    // rounded down: col4 with 6 items leaves 2 in the tail, so 1 blank cell; col2 with 3 items
    // leaves 1, so 0. A grid with 1 or 0 columns, compact and col1 give a plain list, and a card
    // with no items still gives result items.
    const struct
    {
        DesktopWidgetLayout layout;
        std::int64_t resultColumns;
        int items;
        std::size_t head, tail;
        int leadingEmpty;
        std::size_t list;
    } cases[] = {
        { DesktopWidgetLayout::col4, 1, 6, 4, 2, 1, 0 }, { DesktopWidgetLayout::col2, 1, 3, 2, 1, 0, 0 },
        { DesktopWidgetLayout::grid, 3, 5, 3, 2, 0, 0 }, { DesktopWidgetLayout::grid, 1, 5, 0, 0, 0, 5 },
        { DesktopWidgetLayout::grid, 0, 5, 0, 0, 0, 5 }, { DesktopWidgetLayout::compact, 4, 5, 0, 0, 0, 5 },
        { DesktopWidgetLayout::col1, 4, 5, 0, 0, 0, 5 }, { DesktopWidgetLayout::col8, 1, 0, 0, 0, 0, 0 },
    };
    for (const auto &c : cases) {
        const ContentPlan p = plan(tiles(c.items), c.layout, c.resultColumns);
        SCOPED_TRACE(std::string(rawValue(c.layout)) + " of " + std::to_string(c.items));
        EXPECT_EQ(p.result, ContentPlan::Result::items);
        EXPECT_EQ(p.gridHead.size(), c.head);
        EXPECT_EQ(p.gridTail.size(), c.tail);
        EXPECT_EQ(p.tailLeadingEmpty, c.leadingEmpty);
        EXPECT_EQ(p.list.size(), c.list);
    }
}

TEST(DesktopCardModel, TileKindsAreTheDesktopsOwn)
{
    // A map is a grid kind on the tile but a full-width row on the desktop; a link the reverse
    // of neither: a cell that is drawn as an item row with its buttons.
    CardData link = item("l", CardValueType::link);
    // Each item gets one action. The link keeps its action and stays a grid cell drawn with
    // buttons, while the gauge becomes a compact cell without them.
    link.actions = std::vector<CardAction>(1);
    CardData gauge = item("g", CardValueType::gauge);
    gauge.actions = std::vector<CardAction>(1);
    const ContentPlan p = plan({ item("m", CardValueType::map), link, gauge }, DesktopWidgetLayout::col2);
    EXPECT_EQ(ids(p.gridHead), (Ids { "l", "g" }));
    EXPECT_EQ(ids(p.fullWidth), (Ids { "m" }));
    EXPECT_EQ(p.gridHead[0].kind, itemViewKind(CardValueType::link));
    EXPECT_TRUE(p.gridHead[0].withActions);
    EXPECT_EQ(p.gridHead[1].kind, ItemViewKind::compactCell);
    EXPECT_FALSE(p.gridHead[1].withActions);
}

TEST(DesktopCardModel, DispatcherByValue)
{
    CardData stacked = textItem("s", "short");
    stacked.displayMode = "stacked";
    CardData capital = textItem("S", "short");
    capital.displayMode = "Stacked";
    // A text of 20 characters stays structured, and one of 21 gives header and body. The third
    // case has 21 code points yet stays structured, so length is counted neither in bytes nor in
    // code points. displayMode must be "stacked" in lower case.
    const struct
    {
        CardData item;
        ItemViewKind kind;
    } cases[] = {
        { textItem("20", std::string(20, 'x')), ItemViewKind::structured },
        { textItem("21", std::string(21, 'x')), ItemViewKind::headerBody },
        { textItem("e", "\U0001F44D\U0001F3FD" + std::string(19, 'x')), ItemViewKind::structured },
        { stacked, ItemViewKind::headerBody },
        { capital, ItemViewKind::structured },
        { item("q", CardValueType::qrcode), itemViewKind(CardValueType::qrcode) },
    };
    for (const auto &c : cases) {
        const ContentPlan p = plan({ c.item }, DesktopWidgetLayout::col1);
        ASSERT_EQ(p.list.size(), 1u);
        EXPECT_EQ(p.list[0].kind, c.kind) << c.item.id;
    }
}

TEST(DesktopCardModel, HeaderBySource)
{
    using Clock = std::chrono::system_clock;
    // A pushed card shows the push symbol in orange, with no refresh button and no age.
    CardState push = card("p");
    EXPECT_EQ(desktopHeader(push).sourceSymbol, "arrow.down.to.line");
    EXPECT_EQ(desktopHeader(push).sourceColor, SystemColor::orange);
    EXPECT_FALSE(desktopHeader(push).refreshButton);
    EXPECT_EQ(desktopHeader(push).ageSince, std::nullopt);

    CardState file = card("f", {}, CardSource::pull(PullMode::file));
    EXPECT_EQ(desktopHeader(file).sourceSymbol, "doc.text.magnifyingglass");
    EXPECT_EQ(desktopHeader(file).sourceColor, SystemColor::green);
    CardState script = card("s", {}, CardSource::pull(PullMode::script));
    // While it is loading, a script card shows its refresh button disabled.
    script.isLoading = true;
    script.lastUpdated = Clock::time_point(std::chrono::seconds(100));
    EXPECT_EQ(desktopHeader(script).sourceSymbol, "arrow.triangle.2.circlepath");
    EXPECT_TRUE(desktopHeader(script).refreshButton);
    EXPECT_FALSE(desktopHeader(script).refreshEnabled);
    EXPECT_EQ(desktopHeader(script).ageSince, script.lastUpdated);
    // Once a successful update time is set, the age counts from it instead of from the last
    // update.
    script.lastSuccessfulUpdate = Clock::time_point(std::chrono::seconds(50));
    EXPECT_EQ(desktopHeader(script).ageSince, script.lastSuccessfulUpdate);
}
