#pragma once

// What the menu-bar items sheet shows and saves, without widgets: the count of values switched
// on, the rows of each card with their first switch value, what a flip or "Hide All" writes,
// and the value a row's switch follows when its card changes elsewhere.
//
// The sheet counts by its own rule, which differs from the status item's and the tile's: a card
// with extractions counts only its extractions, whatever its items.

#include "model/CardState.h"
#include "model/Uuid.h"

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

inline constexpr int kMenuBarSheetWidth = 400;
inline constexpr int kMaxMenuBarItems = 5;

int enabledItemCount(const std::vector<CardState> &states);
int rowCount(const std::vector<CardState> &states);
// 60 + 40 per row, at most 500; with no card the height that fits the empty state.
int menuBarSheetHeight(const std::vector<CardState> &states);
// "6 of 5 max", red when over.
std::string countLine(int enabled, int maximum);

struct MenuBarRow
{
    enum class Kind { header, defaultRow, pushedItem, extraction };

    // A row keeps its switch while its card and its extraction or item stay listed.
    struct Key
    {
        Uuid cardId;
        Kind kind = Kind::defaultRow;
        std::string id; // the extraction's UUID text or the item's id
        int occurrence = 0; // earlier rows of the card with the same id

        auto operator<=>(const Key &) const = default;
    };

    Key key;
    std::string label; // shown unchanged
    std::optional<std::string> detail; // the second line
    bool initialOn = false;
    // A pushed item's title (its override key) or the extraction's id.
    std::string itemTitle;
    Uuid extractionId;

    Kind kind() const { return key.kind; }
    bool operator==(const MenuBarRow &) const = default;
};

// A card's rows: a header and one row per extraction, else a header and one row per item of a
// structured result, else one default row. `locale` formats extraction values.
std::vector<MenuBarRow> menuBarRows(const CardState &state, const std::string &locale);

// The configuration after a flip of `row` to `on`; none when the row's extraction is gone.
std::optional<CardConfig> flippedConfig(const MenuBarRow &row, CardConfig config, bool on);

// The one configuration value a row's switch follows, and the switch value it gives.
std::optional<bool> watchedValue(const MenuBarRow &row, const CardState &state);
bool followedSwitch(const MenuBarRow &row, const CardState &state);

// Every configuration that "Hide All" changes, in card order; cards already off are left out.
std::vector<CardConfig> hideAllChanges(const std::vector<CardState> &states);

// The value under an extraction's row: a number (at most two fraction digits, no grouping) or a
// text of the first item matching the extraction's title or id; none otherwise.
std::optional<std::string> extractionValueLine(const JSONPathExtraction &extraction,
                                               const CardFetchResult &result, const std::string &locale);

} // namespace quillpane
