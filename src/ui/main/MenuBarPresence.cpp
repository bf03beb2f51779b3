/*
 * Decides from a card's config and last fetch result whether the card, or one of its items,
 * appears in the menu bar, and recognises agent cards by their push identifier.
 */
#include "ui/main/MenuBarPresence.h"

#include <algorithm>

namespace quillpane {

bool itemCountsAsShown(const CardConfig &config, const CardData &item)
{
    // A per-title override wins over both suppression and the item's own flag; for example, an
    // override of false hides an item whose menuBar is true.
    if (const auto it = config.menuBarItemOverrides.find(item.title); it != config.menuBarItemOverrides.end())
        return it->second;
    return !config.menuBarSuppressed && item.menuBar;
}

bool isInMenuBar(const CardConfig &config, const CardFetchResult &result)
{
    // Once any extraction exists, only their flags count and the fetch result is not consulted.
    if (!config.jsonPathExtractions.empty())
        return std::any_of(config.jsonPathExtractions.begin(), config.jsonPathExtractions.end(),
                           [](const auto &extraction) { return extraction.menuBar; });
    // A structured result with no items, or any other result, falls through to defaultMenuBar.
    if (const auto *structured = result.asStructured(); structured && !structured->items.empty())
        return std::any_of(structured->items.begin(), structured->items.end(),
                           [&](const CardData &item) { return itemCountsAsShown(config, item); });
    return config.defaultMenuBar;
}

bool isAgentCard(const CardConfig &config)
{
    const std::string *identifier = config.source.pushIdentifier();
    // A card with no push identifier yields a null pointer here and is never an agent card.
    return identifier && identifier->starts_with("ai-");
}

} // namespace quillpane
