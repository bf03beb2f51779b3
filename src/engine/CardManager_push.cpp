// CardManager::handlePush: where every push, whatever its road, reaches a card.
#include "engine/CardManager.h"

#include "engine/CloudCardPusher.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "platform/Clock.h"

#include <algorithm>

namespace quillpane {

namespace {

std::optional<std::string> encodeItems(const std::vector<CardData> &items)
{
    try {
        return json::dump(toJson(items));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Identical pushes must not republish states, rewrite the snapshot or reach the cloud.
bool sameStructuredResult(const CardFetchResult &current, const std::vector<CardData> &items,
                          std::int64_t columns)
{
    const auto *structured = current.asStructured();
    if (!structured || structured->columns != columns || structured->items.size() != items.size())
        return false;
    const auto before = encodeItems(structured->items);
    const auto after = encodeItems(items);
    return before && after && *before == *after;
}

} // namespace

void CardManager::handlePush(const PushData &message, bool fromCloud)
{
    const auto configIt = std::find_if(m_cardConfigs.begin(), m_cardConfigs.end(), [&](const CardConfig &c) {
        const std::string *id = c.source.pushIdentifier();
        return id && *id == message.card;
    });
    if (configIt == m_cardConfigs.end())
        return;
    const CardConfig config = *configIt;

    const Clock &clock = m_services.clock;
    std::vector<CardData> items = message.toCardItems(config.defaultMenuBar, config.defaultMenuBarBackground,
                                                      config.defaultMenuBarTextColor, [&clock] { return clock.now(); });
    const std::int64_t columns = message.columns
        ? *message.columns
        : static_cast<std::int64_t>(std::min<std::size_t>(items.size(), 3));

    if (const CardState *current = state(config.id);
        current && sameStructuredResult(current->result, items, columns)) {
        setActions(config.id, message.actions);
        return;
    }

    updateState(config.id, CardFetchResult::structured(items, columns));
    setActions(config.id, message.actions);

    CloudCardPusher *cloud = m_services.cloudPusher;
    if (fromCloud || !config.remoteCardId || !cloud || !m_services.isLoggedIn || !m_services.isLoggedIn())
        return;
    const std::string card = message.card;
    const std::string remoteId = *config.remoteCardId;
    cloud->pushCardData(remoteId, items, columns, [card, remoteId](bool ok, const std::string &error) {
        if (ok)
            printLine("CloudSync: Pushed '" + card + "' to remote card " + remoteId);
        else
            printLine("CloudSync: Push failed for '" + card + "': " + error);
    });
}

} // namespace quillpane
