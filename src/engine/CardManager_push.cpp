// CardManager::handlePush: where every push, whatever its road, reaches a card.
#include "engine/CardManager.h"

#include "engine/CloudCardPusher.h"
#include "model/Clock.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/KeptBytes.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace quillpane {

namespace {

// Identical pushes must not republish states, rewrite the snapshot or reach the cloud. The
// items are compared in their JSON form, without writing it out as text.
bool sameStructuredResult(const CardFetchResult &current, const std::vector<CardData> &items,
                          std::int64_t columns)
{
    const auto *structured = current.asStructured();
    if (!structured || structured->columns != columns || structured->items.size() != items.size())
        return false;
    // The JSON form carries each item's id: items with other ids differ without building it
    // (a bare pushed value gets a fresh id each time).
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (structured->items[i].id != items[i].id)
            return false;
    }
    try {
        return toJson(structured->items) == toJson(items);
    } catch (const std::exception &) {
        return false;
    }
}

// Roughly what a result holds on the heap: its items and the payloads of their values, not
// counting small strings. Enough to tell a large result from a small one.
std::size_t approximateBytes(const CardFetchResult &result)
{
    const auto *structured = result.asStructured();
    if (!structured)
        return 0;
    std::size_t bytes = structured->items.size() * sizeof(CardData);
    for (const CardData &item : structured->items) {
        bytes += std::visit(
            [](const auto &payload) -> std::size_t {
                using Payload = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<Payload, std::string>)
                    return payload.size();
                else if constexpr (requires { payload.size(); })
                    return payload.size() * sizeof(typename Payload::value_type);
                else if constexpr (std::is_same_v<Payload, MapData>)
                    return payload.markers.size() * sizeof(MapMarker);
                else if constexpr (std::is_same_v<Payload, TableData>)
                    return payload.rows.size() * sizeof(TableRow);
                else
                    return 0;
            },
            item.value.payload());
        bytes += item.image ? item.image->size() : 0;
    }
    return bytes;
}

} // namespace

std::optional<std::string> CardManager::handlePush(const PushData &pushed, bool fromCloud,
                                                   std::optional<std::size_t> claimedBytes)
{
    // Every road's pushes come here, so this is where what a card keeps of one is bounded.
    std::optional<PushData> cut;
    if (!pushbounds::isWithin(pushed)) {
        cut = pushed;
        pushbounds::apply(*cut);
    }
    const PushData &message = cut ? *cut : pushed;
    const auto configIt = std::find_if(m_cardConfigs.begin(), m_cardConfigs.end(), [&](const CardConfig &c) {
        const std::string *id = c.source.pushIdentifier();
        return id && *id == message.card;
    });
    if (configIt == m_cardConfigs.end())
        return std::nullopt;
    // States follow the order of the definitions: the state at the same position is almost
    // always the card's own, so the list is searched only when it is not.
    const auto configAt = static_cast<std::size_t>(configIt - m_cardConfigs.begin());
    const auto index = configAt < m_cardStates.size() && m_cardStates[configAt].id == configIt->id
        ? std::optional<std::size_t>(configAt)
        : stateIndex(configIt->id);
    if (!index)
        return std::nullopt;
    const CardConfig &config = *configIt;

    // What the card keeps from now on, counted before anything changes: a push past what the
    // card or all cards may keep leaves the card as it was. A claimed push whose claim went
    // (its card was given another identifier meanwhile) asks again.
    const std::size_t keptBytes = claimedBytes ? *claimedBytes : pushbounds::keptBytes(message);
    if (!claimedBytes || !m_budget.apply(config.id, keptBytes)) {
        CardBudget::Claim claim = m_budget.claim(config.id, message.card, keptBytes);
        if (claim.outcome == CardBudget::Claim::Outcome::refused)
            return std::move(claim.message);
    }

    const Clock &clock = m_services.clock;
    std::vector<CardData> items = message.toCardItems(config.defaultMenuBar, config.defaultMenuBarBackground,
                                                      config.defaultMenuBarTextColor, clock);
    const std::int64_t columns = message.columns
        ? *message.columns
        : static_cast<std::int64_t>(std::min<std::size_t>(items.size(), 3));

    CardState &state = m_cardStates[*index];
    if (sameStructuredResult(state.result, items, columns)) {
        if (state.actions != message.actions) {
            state.actions = message.actions;
            stamp(state);
            emit cardStatesChanged();
        }
        return std::nullopt;
    }

    // What the cloud forward needs, taken before the states are published.
    const std::optional<std::string> remoteCardId = config.remoteCardId;
    CloudCardPusher *cloud = m_services.cloudPusher;
    const bool forward = !fromCloud && remoteCardId && cloud && m_services.isLoggedIn && m_services.isLoggedIn();
    std::optional<std::vector<CardData>> forwarded;
    if (forward)
        forwarded = items;

    // The result and the actions are published together, as one change.
    m_freedMemory.noteFreed(approximateBytes(state.result));
    recordResult(*index, CardFetchResult::structured(std::move(items), columns), &message.actions, keptBytes);

    if (!forward)
        return std::nullopt;
    const std::string card = message.card;
    const std::string remoteId = *remoteCardId;
    cloud->pushCardData(remoteId, *forwarded, columns, [card, remoteId](bool ok, const std::string &error) {
        if (ok)
            printLine("CloudSync: Pushed '" + card + "' to remote card " + remoteId);
        else
            printLine("CloudSync: Push failed for '" + card + "': " + error);
    });
    return std::nullopt;
}

} // namespace quillpane
