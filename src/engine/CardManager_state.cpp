// CardManager: start-up and the results recorded into the live states.
#include "engine/CardManager.h"

#include "engine/CardStateCache.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/Clock.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/KeptBytes.h"

#include <QPointer>

#include <memory>

namespace quillpane {

// ---- Start-up ----

void CardManager::runStartupTask(std::vector<CardConfig> loaded)
{
    // Cached results are restored before the first fetches start, so cards show their last data
    // while the fetches run.
    if (persistCardState()) {
        m_services.stateCache.load();
        restoreCachedStates();
    }
    fetchInTurn(std::make_shared<const std::vector<CardConfig>>(std::move(loaded)), 0);
}

// The first fetches after a launch run one after another, each after the previous one
// has recorded its result.
void CardManager::fetchInTurn(std::shared_ptr<const std::vector<CardConfig>> configs, std::size_t next)
{
    // Only HTTP pull cards are fetched at start-up. For [script, http A, file, http B], A is
    // fetched first, B after A's done, and then the chain ends.
    while (next < configs->size() && !(*configs)[next].source.isPull(PullMode::http))
        ++next;
    if (next >= configs->size())
        return;
    QPointer<CardManager> self(this);
    // The next fetch starts from the current one's done. Offline, fetchHTTP calls done
    // immediately, so the whole chain runs synchronously and records an offline error on each
    // card.
    fetchHTTP((*configs)[next], [self, configs, next] {
        if (self)
            self->fetchInTurn(configs, next + 1);
    });
}

void CardManager::restoreCachedStates()
{
    if (m_cardStates.empty())
        return;
    // Held to what cards may keep as any other result: the file may come from a run with
    // larger bounds, and pushes may have come first.
    const auto admit = [this](const CardState &state, const CardFetchResult &cached) {
        // Each cached result must win a budget claim like any new result. Refused entries are
        // logged and not restored.
        CardBudget::Claim claim =
            m_budget.claim(state.id, state.config.name, pushbounds::keptBytes(cached), "Cached result");
        if (claim.outcome == CardBudget::Claim::Outcome::refused)
            printLine("CardManager: " + claim.message);
        return claim.outcome != CardBudget::Claim::Outcome::refused;
    };
    // The states are stamped and republished only when at least one entry was restored, with a
    // single change notification for all of them.
    if (m_services.stateCache.restoreInto(m_cardStates, m_services.clock.now(), admit) > 0) {
        for (CardState &state : m_cardStates)
            stamp(state);
        emit cardStatesChanged();
    }
}

// ---- State updates ----

void CardManager::updateState(const Uuid &id, const CardFetchResult &result)
{
    if (const auto index = stateIndex(id))
        recordResult(*index, result, nullptr);
}

void CardManager::recordResult(std::size_t index, CardFetchResult result,
                               const std::optional<std::vector<CardAction>> *actions,
                               std::optional<std::size_t> keptBytes)
{
    // One timestamp serves lastUpdated, lastSuccessfulUpdate and the cache entry.
    const auto now = m_services.clock.now();
    CardState &state = m_cardStates[index];
    const Uuid id = state.id;
    // A pulled result is let in as a push is (pushes come claimed): past what its card, or all
    // cards, may keep, the card keeps what it had and shows why.
    if (!keptBytes && result.isSuccessful()) {
        const std::size_t bytes = pushbounds::keptBytes(result);
        CardBudget::Claim claim = m_budget.claim(id, state.config.name, bytes, "Result");
        if (claim.outcome == CardBudget::Claim::Outcome::refused)
            result = CardFetchResult::error(std::move(claim.message), CardErrorType::unknown);
        else
            keptBytes = bytes;
    }
    // Success is read again because a refused claim has just turned the result into an error.
    const bool success = result.isSuccessful();
    std::optional<CardFetchResult> cached;
    // The cache copy is taken before the result is moved into the state.
    if (success && persistCardState())
        cached = result;
    if (success) {
        state.cachedResult = result;
        state.result = std::move(result);
        state.lastSuccessfulUpdate = now;
        state.isStale = false;
        state.currentError.reset();
    } else if (const CardFetchResult::Error *error = result.asError()) {
        // An error after an earlier success keeps showing the cached data, marked stale and
        // carrying the error. With no earlier success, the error itself becomes the result.
        if (state.cachedResult) {
            state.currentError = CardState::CurrentError { error->message, error->errorType };
            state.result = *state.cachedResult;
            state.isStale = true;
        } else {
            state.result = std::move(result);
            state.isStale = false;
            state.currentError.reset();
        }
    }
    // Loading is cleared on every recorded result, whether it succeeded or failed.
    state.lastUpdated = now;
    state.isLoading = false;
    if (actions)
        state.actions = *actions;
    stamp(state);
    // The budget is set to what the card now holds; for a stale card, that is the size of the
    // cached result.
    m_budget.set(id, keptBytes ? *keptBytes : pushbounds::keptBytes(state.result));
    emit cardStatesChanged();

    // The persisted cache is written only for successes, and only after the change is published.
    if (cached) {
        m_services.stateCache.setEntry(id, CachedCardState { std::move(*cached), now });
        m_services.stateCache.scheduleSave();
    }
    writeWidgetData();
}

void CardManager::updateStateWithActions(const Uuid &id, const CardFetchResult &result,
                                         const std::optional<std::vector<CardAction>> &actions)
{
    // An empty optional becomes a null pointer, which keeps the card's current actions rather than
    // clearing them.
    if (const auto index = stateIndex(id))
        recordResult(*index, result, actions ? &actions : nullptr);
}

void CardManager::setActions(const Uuid &id, const std::optional<std::vector<CardAction>> &actions)
{
    const auto index = stateIndex(id);
    if (!index)
        return;
    m_cardStates[*index].actions = actions;
    stamp(m_cardStates[*index]);
    emit cardStatesChanged();
}

void CardManager::setLoading(const Uuid &id, bool loading)
{
    const auto index = stateIndex(id);
    // Nothing is published when the flag is unchanged, which avoids redundant change
    // notifications.
    if (!index || m_cardStates[*index].isLoading == loading)
        return;
    m_cardStates[*index].isLoading = loading;
    stamp(m_cardStates[*index]);
    emit cardStatesChanged();
}

void CardManager::clearCardData(const Uuid &id)
{
    const auto index = stateIndex(id);
    if (!index)
        return;
    CardState &state = m_cardStates[*index];
    // The card returns to awaiting a push, and its cached result, budget share and persisted cache
    // entry are dropped. A later error will therefore show as an error, not as stale data.
    state.result = CardFetchResult::awaitingPush();
    state.cachedResult.reset();
    state.lastUpdated = m_services.clock.now();
    state.isStale = false;
    state.currentError.reset();
    stamp(state);
    m_budget.set(id, 0);
    emit cardStatesChanged();
    m_services.stateCache.removeEntry(id);
    m_services.stateCache.scheduleSave();
}

void CardManager::writeWidgetData()
{
    // Built when stored, from the states of that moment.
    m_services.widgetSnapshot.write([this] { return WidgetSnapshotWriter::cardsOf(m_cardStates); });
}

} // namespace quillpane
