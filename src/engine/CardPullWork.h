#pragma once

#include "model/Uuid.h"

#include <functional>

namespace quillpane {

struct CardConfig;
class CardManager;

// What the card store asks of the pull side: fetches, script runs, the per-card refresh
// and script timers, file watches, the network monitor, OAuth2 client secrets and the
// one-time default cards. The store decides when; an implementation of this decides how.
// Everything is called on the main thread.
class CardPullWork
{
public:
    using Done = std::function<void()>;

    virtual ~CardPullWork() = default;

    // Once, while the store is being built; `manager` outlives this object's use of it.
    virtual void startNetworkMonitor(CardManager &manager) = 0;
    // Adds the default cards through `manager` when they were never installed.
    virtual void installDefaultCards(CardManager &manager) = 0;

    // One fetch or script run; `done` is called exactly once, after its result was recorded.
    virtual void fetchHTTP(const CardConfig &config, Done done) = 0;
    virtual void runScript(const CardConfig &config, Done done) = 0;

    // Each start replaces the card's earlier timer of that kind; a card that does not
    // qualify (not HTTP, no positive script interval) gets none.
    virtual void startTimer(const CardConfig &config) = 0;
    virtual void startScriptTimer(const CardConfig &config) = 0;
    virtual void stopTimer(const Uuid &cardId) = 0;
    virtual void stopScriptTimer(const Uuid &cardId) = 0;

    // Replaces any earlier watcher of the card.
    virtual void startWatching(const CardConfig &config) = 0;
    virtual void stopWatching(const Uuid &cardId) = 0;

    // The card's OAuth2 client secret and cached token.
    virtual void deleteClientSecret(const Uuid &cardId) = 0;
};

} // namespace quillpane
