// CardManager: the export document and importing one.
#include "engine/CardManager.h"

#include "model/Clock.h"
#include "model/Json.h"
#include "model/records/CardExport.h"

#include <algorithm>

namespace quillpane {

std::optional<std::string> CardManager::exportCards(bool includeCredentials) const
{
    CardExport document;
    document.version = CardExport::kCurrentVersion;
    document.exportDate = m_services.clock.now();
    document.includesCredentials = includeCredentials;
    for (const CardConfig &c : m_cardConfigs)
        document.cards.emplace_back(c, includeCredentials);
    try {
        return json::dumpPretty(json::sortedKeys(toJson(document)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

CardManager::ImportResult CardManager::importCards(std::string_view data, CardImportMode mode)
{
    const CardExport document = CardExport::fromJson(json::parse(data));
    if (mode == CardImportMode::replace) {
        const std::vector<CardConfig> existing = m_cardConfigs;
        for (const CardConfig &c : existing)
            deleteCard(c);
    }
    ImportResult result;
    result.includesCredentials = document.includesCredentials;
    for (const ExportableCardConfig &card : document.cards) {
        if (mode == CardImportMode::merge) {
            const bool taken = std::any_of(m_cardConfigs.begin(), m_cardConfigs.end(),
                                           [&](const CardConfig &c) { return c.name == card.name; });
            if (taken) {
                ++result.skipped;
                continue;
            }
        }
        addCard(card.toCardConfig());
        ++result.added;
    }
    return result;
}

} // namespace quillpane
