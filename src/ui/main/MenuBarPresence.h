#pragma once

// Whether anything of a card is in the menu bar. The tile's menu-bar button tints by it and
// the main window's toggle decides from it whether to switch everything on or off, so both
// use this one test.

#include "model/CardData.h"
#include "model/CardState.h"
#include "model/records/CardConfig.h"

namespace quillpane {

// An item's title override decides when the card has one for it; otherwise the item shows by
// its own flag unless the card suppresses items.
bool itemCountsAsShown(const CardConfig &config, const CardData &item);

// Extractions decide when the card has any; else the items of a structured result with at
// least one item; else the card's defaultMenuBar.
bool isInMenuBar(const CardConfig &config, const CardFetchResult &result);
inline bool isInMenuBar(const CardState &state) { return isInMenuBar(state.config, state.result); }

// A push card whose identifier begins "ai-" (case-sensitive): the agent tracker's cards.
bool isAgentCard(const CardConfig &config);

} // namespace quillpane
