#pragma once

// What the main window's card list shows and what its keys, drops and toggles do, worked out
// from the card states alone; the widget only applies the answers.

#include "model/CardState.h"
#include "model/Uuid.h"
#include "ui/style/CardColors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

namespace contentView {

// Not hidden and not an agent card, in stored order.
std::vector<const CardState *> visibleCardStates(const std::vector<CardState> &states);
// Hidden and not an agent card, in stored order. Agent cards are never listed.
std::vector<const CardState *> hiddenCardStates(const std::vector<CardState> &states);

// The welcome replaces the list only when there are no cards at all.
bool showsEmptyState(const std::vector<CardState> &states);
bool showsHiddenSection(bool showHiddenCards, std::size_t hiddenCount);

struct HeaderButton
{
    std::string symbol;
    SystemColor tint = SystemColor::secondary;
    std::string toolTip;

    bool operator==(const HeaderButton &) const = default;
};

struct HeaderRowModel
{
    HeaderButton menuBar;
    std::optional<HeaderButton> hiddenToggle; // only while there are hidden cards
    HeaderButton add;
    HeaderButton refresh;

    bool operator==(const HeaderRowModel &) const = default;
};

HeaderRowModel headerRow(std::size_t hiddenCount, bool showHiddenCards);

// The card's configuration with everything in the menu bar switched off when anything of it
// is there, else everything switched on: extractions when it has any, else the items of its
// structured result, else the card-wide flag.
CardConfig toggledMenuBar(const CardState &state);
CardConfig withHidden(const CardConfig &config, bool hidden);

enum class ArrowKey { up, down };

// The selection after an arrow key, walking every card in stored order; nullopt when there are
// no cards (the key goes unhandled). Nothing selected: either key selects the first card.
std::optional<Uuid> arrowSelection(const std::vector<CardState> &states, const std::optional<Uuid> &selected,
                                   ArrowKey key);

// The card the Delete key removes: the selected card, but only while the user can see its row
// (a visible row, or a hidden one while the hidden section is open; never an agent card).
const CardState *deleteTarget(const std::vector<CardState> &states, const std::optional<Uuid> &selected,
                              bool hiddenSectionShown);

struct CardMove
{
    int from = 0;
    int to = 0;

    bool operator==(const CardMove &) const = default;
};

// The move a drop asks for: the first string must be the UUID of a stored card, and the
// target must be stored too. The card store's move puts it directly before the target.
std::optional<CardMove> dropMove(const std::vector<CardState> &states,
                                 const std::vector<std::string> &strings, const Uuid &target);

// Whether a tile that shows `shown` must be given `current`. The card store gives a state a
// new revision on every change, so an equal revision (with equal stamps, flags, configuration
// and result shape) means the same card; a push thus touches one tile, not all of them.
bool tileNeedsUpdate(const CardState &shown, const CardState &current);

} // namespace contentView

} // namespace quillpane
