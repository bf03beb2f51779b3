/*
 * Works out a tile's layout as plain data from a fetch result. planContent first picks the result
 * kind and caps the items at kMaxTileItems. It then either lists every shown item (for one column)
 * or splits grid kinds into full rows and a centred short last row, with all other kinds as
 * full-width rows. A Planner gives each planned item a key made of its place, id and occurrence
 * count. It also picks the item's view: a compact cell for compact grid kinds, otherwise
 * itemValueViewKind.
 */
#include "ui/main/CardContentPlan.h"

#include "model/Text.h"

#include <algorithm>
#include <map>

namespace quillpane {

// Any kind not listed here is full width.
bool isGridKind(CardValueType type)
{
    switch (type) {
    case CardValueType::text:
    case CardValueType::number:
    case CardValueType::status:
    case CardValueType::image:
    case CardValueType::map:
    case CardValueType::timer:
    case CardValueType::gauge:
    case CardValueType::link:
    case CardValueType::qrcode:
    case CardValueType::avatarGroup:
    case CardValueType::metricDelta:
    case CardValueType::checklist:
    case CardValueType::stages:
        return true;
    default:
        return false;
    }
}

bool isFullWidthKind(CardValueType type)
{
    return !isGridKind(type);
}

bool isCompactKind(CardValueType type)
{
    switch (type) {
    case CardValueType::text:
    case CardValueType::number:
    case CardValueType::status:
    case CardValueType::gauge:
    case CardValueType::metricDelta:
        return true;
    default:
        return false;
    }
}

ItemViewKind itemValueViewKind(const CardData &item)
{
    switch (item.value.type()) {
    case CardValueType::text: {
        const std::string *text = item.value.getIf<CardValueType::text>();
        // A text item that is stacked, or that has 21 or more grapheme clusters, gets headerBody.
        // For example, a 20-character text is structured, while a 21-character one is headerBody.
        const bool stacked = item.displayMode && *item.displayMode == kStackedDisplayMode;
        const bool longText = text && text::graphemeCount(*text) >= kLongTextThreshold;
        return stacked || longText ? ItemViewKind::headerBody : ItemViewKind::structured;
    }
    // Numbers and arrays always use the title-and-value view, not their own kind's view.
    case CardValueType::number:
    case CardValueType::array:
        return ItemViewKind::structured;
    default:
        return itemViewKind(item.value.type());
    }
}

namespace {

bool hasActions(const CardData &item)
{
    // The action list must be present and non-empty.
    return item.actions && !item.actions->empty();
}

class Planner
{
public:
    explicit Planner(const std::vector<CardData> &items)
        : m_items(items)
    {
    }

    // An item with its value view and, when it has any, its action buttons.
    PlannedItem itemRow(std::size_t index, ItemPlace place)
    {
        const CardData &item = m_items[index];
        return PlannedItem { key(index, place), index, itemValueViewKind(item), hasActions(item) };
    }

    // Compact kinds get the small cell, which shows no action buttons.
    PlannedItem gridCell(std::size_t index, ItemPlace place)
    {
        // A non-compact grid kind gets the full item view, with its action buttons.
        if (!isCompactKind(m_items[index].type))
            return itemRow(index, place);
        return PlannedItem { key(index, place), index, ItemViewKind::compactCell, false };
    }

private:
    ItemKey key(std::size_t index, ItemPlace place)
    {
        const std::string &id = m_items[index].id;
        // The count is post-incremented, so the first item with a given place and id gets 0 and
        // the next gets 1. The same id in another place starts again at 0.
        const int occurrence = m_seen[{ place, id }]++;
        return ItemKey { place, id, occurrence };
    }

    const std::vector<CardData> &m_items;
    std::map<std::pair<ItemPlace, std::string>, int> m_seen;
};

} // namespace

ContentPlan planContent(const CardFetchResult &result, bool staleIndicator, bool actionsBar, const GridRules &rules)
{
    ContentPlan plan;
    plan.staleIndicator = staleIndicator;
    plan.actionsBar = actionsBar;
    // Checked in this order: simple, error, structured. Anything else is awaiting a push.
    if (result.asSimple()) {
        plan.result = ContentPlan::Result::simple;
        return plan;
    }
    if (result.asError()) {
        plan.result = ContentPlan::Result::error;
        return plan;
    }
    const CardFetchResult::Structured *structured = result.asStructured();
    if (!structured) {
        plan.result = ContentPlan::Result::awaitingPush;
        return plan;
    }
    plan.result = ContentPlan::Result::items;
    const std::vector<CardData> &items = structured->items;
    const std::size_t shown = std::min(items.size(), kMaxTileItems);
    // For example, 60 items give 50 shown and 10 hidden.
    plan.hiddenItems = items.size() - shown;
    Planner planner(items);
    // The surface's column count, when set, overrides the result's own.
    const std::int64_t wanted = rules.columns.value_or(structured->columns);
    // Zero, one or a negative count all give the single list.
    if (wanted <= 1) {
        for (std::size_t i = 0; i < shown; ++i)
            plan.list.push_back(planner.itemRow(i, ItemPlace::list));
        return plan;
    }

    // Pushes pass their column count on unbounded; a grid of thousands of columns would
    // make the tile thousands of points wide, so the grid stops at kMaxGridColumns.
    const std::int64_t columns = std::min<std::int64_t>(wanted, kMaxGridColumns);
    plan.columns = static_cast<int>(columns);
    std::vector<std::size_t> gridItems;
    std::vector<std::size_t> fullWidthItems;
    for (std::size_t i = 0; i < shown; ++i)
        (rules.isGridKind(items[i].type) ? gridItems : fullWidthItems).push_back(i);

    // Worked example: 7 grid items in 3 columns give 6 in full rows and 1 in the tail. The tail
    // gets (3 - 1) / 2 = 1 leading empty cell, so the lone cell sits in the middle column.
    const std::size_t full = gridItems.size() / columns * columns;
    for (std::size_t g = 0; g < full; ++g)
        plan.gridHead.push_back(planner.gridCell(gridItems[g], ItemPlace::gridHead));
    const std::size_t tail = gridItems.size() - full;
    if (tail > 0)
        plan.tailLeadingEmpty = static_cast<int>((columns - static_cast<std::int64_t>(tail)) / 2);
    for (std::size_t g = full; g < gridItems.size(); ++g)
        plan.gridTail.push_back(planner.gridCell(gridItems[g], ItemPlace::gridTail));
    for (std::size_t i : fullWidthItems)
        plan.fullWidth.push_back(planner.itemRow(i, ItemPlace::fullWidth));
    return plan;
}

ContentPlan planContent(const CardState &state)
{
    // The stale line appears only for push cards that are stale and have had at least one
    // successful update.
    const bool staleIndicator = state.isStale && state.config.source.isPush() && state.lastSuccessfulUpdate;
    const bool actionsBar = state.actions && !state.actions->empty();
    return planContent(state.result, staleIndicator, actionsBar);
}

} // namespace quillpane
