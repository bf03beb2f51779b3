#pragma once

// What a card tile's content area shows for a card state, worked out without widgets: which
// result view, how structured items split into a list, grids and full-width rows, which view
// draws each item, and which rows follow the result. The content widget only builds what the
// plan names, keyed so that an item keeping its id and place keeps its view.

#include "model/CardData.h"
#include "model/CardState.h"
#include "model/CardValueType.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// Texts of this many characters (grapheme clusters) or more get the header-and-body view.
inline constexpr std::size_t kLongTextThreshold = 21;
inline constexpr const char *kStackedDisplayMode = "stacked";
inline constexpr int kContentSpacing = 10;
inline constexpr int kGridSpacing = 10;
inline constexpr int kGridColumnMinimumWidth = 10;
inline constexpr int kMaxGridColumns = 12;
// A tile builds views for this many items at most, the first ones in stored order; a line
// counts the others. A push may carry thousands, and each view is a handful of widgets.
inline constexpr std::size_t kMaxTileItems = 50;

// Kinds laid out as cells when a card asks for more than one column; the others take a row
// of their own below the grids.
bool isGridKind(CardValueType type);
bool isFullWidthKind(CardValueType type);
// Grid kinds drawn by the small compact cell.
bool isCompactKind(CardValueType type);

// The view that draws one item: first one kind per value kind, in CardValueType's order
// (itemViewKind(type) names it), then the views that do not follow from the value's kind alone.
// Every kind is named, so a switch over them that misses one is flagged by the compiler.
enum class ItemViewKind : int {
    text,
    number,
    array,
    progress,
    status,
    image,
    message,
    map,
    timer,
    gauge,
    link,
    list,
    qrcode,
    code,
    log,
    statusGroup,
    avatarGroup,
    metricDelta,
    table,
    checklist,
    pipeline,
    menu,
    stages,
    headerBody, // a long or stacked text
    structured, // a short text, a number or an array: title and value
    compactCell, // the grid cell of a compact kind
};
static_assert(static_cast<std::size_t>(ItemViewKind::headerBody) == kCardValueTypeCount &&
                  static_cast<int>(ItemViewKind::stages) == static_cast<int>(CardValueType::stages) &&
                  static_cast<int>(ItemViewKind::statusGroup) == static_cast<int>(CardValueType::statusGroup),
              "the value kinds' views follow CardValueType's order");

// The view of that value kind.
constexpr ItemViewKind itemViewKind(CardValueType type)
{
    return static_cast<ItemViewKind>(type);
}

ItemViewKind itemValueViewKind(const CardData &item);

// Where an item sits; an item that changes place gets a fresh view.
enum class ItemPlace { list, gridHead, gridTail, fullWidth };

struct ItemKey
{
    ItemPlace place = ItemPlace::list;
    std::string id;
    // Counts earlier items of the same id and place, so repeated ids still get a view each.
    int occurrence = 0;

    auto operator<=>(const ItemKey &) const = default;
};

struct PlannedItem
{
    ItemKey key;
    std::size_t index = 0; // into the structured items
    ItemViewKind kind = ItemViewKind::structured;
    bool withActions = false; // the item's own action buttons beside it

    bool operator==(const PlannedItem &) const = default;
};

struct ContentPlan
{
    enum class Result { items, simple, error, awaitingPush };
    Result result = Result::awaitingPush;

    // Single-column cards: every item in stored order.
    std::vector<PlannedItem> list;
    // Multi-column cards: full rows of grid items, then the short last row (its first
    // tailLeadingEmpty cells stay empty), then the full-width items.
    int columns = 1;
    std::vector<PlannedItem> gridHead;
    int tailLeadingEmpty = 0;
    std::vector<PlannedItem> gridTail;
    std::vector<PlannedItem> fullWidth;

    // Items past kMaxTileItems: counted by a "+N more" line below the items, not drawn.
    std::size_t hiddenItems = 0;

    bool staleIndicator = false; // the last-updated line of a cached push card
    bool actionsBar = false; // divider and the card's action bar

    bool operator==(const ContentPlan &) const = default;
};

// Which kinds a surface lays out as grid cells, and over how many columns; none takes the
// result's own count. Each surface keeps its own kind set.
struct GridRules
{
    bool (*isGridKind)(CardValueType) = &quillpane::isGridKind;
    std::optional<std::int64_t> columns;
};

ContentPlan planContent(const CardState &state);
ContentPlan planContent(const CardFetchResult &result, bool staleIndicator, bool actionsBar,
                        const GridRules &rules = {});

} // namespace quillpane
