// CardManager: the export document and importing one.
#include "engine/CardManager.h"

#include "model/Clock.h"
#include "model/Json.h"
#include "model/records/CardExport.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace quillpane {

std::optional<std::string> CardManager::exportCards(bool includeCredentials) const
{
    // The export records the format version, the manager clock's time and whether credentials are
    // included for each card.
    CardExport document;
    document.version = CardExport::kCurrentVersion;
    document.exportDate = m_services.clock.now();
    document.includesCredentials = includeCredentials;
    for (const CardConfig &c : m_cardConfigs)
        document.cards.emplace_back(c, includeCredentials);
    // Any exception while encoding gives nullopt instead of escaping.
    try {
        return json::dumpPretty(json::sortedKeys(toJson(document)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

CardManager::ImportResult CardManager::importCards(std::string_view data, CardImportMode mode)
{
    // Parsing and decoding run before anything changes, so a bad document leaves the cards as they
    // were.
    return importCards(CardExport::fromJson(json::parse(data)), mode);
}

CardManager::ImportResult CardManager::importCards(const CardExport &document, CardImportMode mode)
{
    // A replace deletes every card first; the last one stays restorable by undo, and the list is
    // saved further down.
    const bool replacing = mode == CardImportMode::replace && !m_cardConfigs.empty();
    if (replacing)
        deleteAllCards();
    ImportResult result;
    result.includesCredentials = document.includesCredentials;
    // In merge mode a name already taken, also by a card of this import, is skipped.
    std::unordered_set<std::string_view> taken;
    if (mode == CardImportMode::merge) {
        for (const CardConfig &c : m_cardConfigs)
            taken.insert(c.name);
    }
    std::vector<CardConfig> added;
    added.reserve(document.cards.size());
    for (const ExportableCardConfig &card : document.cards) {
        // Example: with A already present, importing A, B, B adds one card and skips two.
        if (mode == CardImportMode::merge && !taken.insert(card.name).second) {
            ++result.skipped;
            continue;
        }
        added.push_back(card.toCardConfig());
        ++result.added;
    }
    if (!added.empty())
        addCards(std::move(added));
    else if (replacing)
        saveConfigs();
    return result;
}

} // namespace quillpane
