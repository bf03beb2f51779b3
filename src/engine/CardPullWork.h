#pragma once

#include "model/CardFetchResult.h"
#include "model/Uuid.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"

#include <functional>
#include <optional>
#include <vector>

namespace quillpane {

// What one fetch, script run or file read produced for a card.
struct CardPullOutcome
{
    CardFetchResult result;
    // Whether `actions` replace the card's actions (absent clears them); false keeps them.
    bool replacesActions = false;
    std::optional<std::vector<CardAction>> actions {};
};

// The pull side as the card store uses it: a worker that fetches, runs scripts, keeps the
// per-card timers and file watches and watches the network, and hands back what it got. The
// store decides when each runs and records every outcome itself; the worker never reaches
// into the store. Everything is called, and every callback runs, on the main thread.
class CardPullWork
{
public:
    // nullopt: nothing was fetched or run, and the card keeps what it shows.
    using Completion = std::function<void(std::optional<CardPullOutcome>)>;
    using Started = std::function<void()>;
    using Tick = std::function<void(const CardConfig &)>;

    virtual ~CardPullWork() = default;

    // Once, while the store is being built: each new report of the network path
    // (satisfied or not) goes to `changed`.
    virtual void startNetworkMonitor(std::function<void(bool satisfied)> changed) = 0;

    // One fetch or script run. `started` is called once the work is under way, so the card
    // can show it is loading; `done` exactly once with what it produced (for checks that
    // fail before anything is sent, from inside the call).
    virtual void fetchHTTP(const CardConfig &config, Started started, Completion done) = 0;
    virtual void runScript(const CardConfig &config, Started started, Completion done) = 0;

    // Each start replaces the card's earlier timer of that kind; a card that does not
    // qualify (not HTTP, no positive script interval) gets none. Every tick hands `tick`
    // the card as it was when the timer started.
    virtual void startTimer(const CardConfig &config, Tick tick) = 0;
    virtual void startScriptTimer(const CardConfig &config, Tick tick) = 0;
    virtual void stopTimer(const Uuid &cardId) = 0;
    virtual void stopScriptTimer(const Uuid &cardId) = 0;

    // Replaces any earlier watcher of the card; every read of the file goes to `read`.
    virtual void startWatching(const CardConfig &config, Completion read) = 0;
    virtual void stopWatching(const Uuid &cardId) = 0;
    // Reads the watched file again even when it has not changed.
    virtual void reloadFile(const Uuid &cardId) = 0;
    // Lets the user pick the file card's file again; the card with its new access, or
    // nullopt when none was given.
    virtual std::optional<CardConfig> reauthorizeFile(const CardConfig &config) = 0;

    // The default cards: their scripts are written again at every start, and the cards to
    // add come back the first time only (once per user-defaults domain).
    virtual std::vector<CardConfig> installDefaultCards() = 0;
    // For "Load Sample Cards": the two script cards again (their scripts written again; none
    // when a write fails), and the six samples (none when the build has no address for them).
    virtual std::vector<CardConfig> defaultScriptCards() = 0;
    virtual std::vector<CardConfig> sampleCards() = 0;

    // Asks the agent trackers for fresh figures; they arrive as pushes.
    virtual void refreshAgents() = 0;

    // The card's OAuth2 client secret and cached token.
    virtual void deleteClientSecret(const Uuid &cardId) = 0;
};

} // namespace quillpane
