/*
 * A pull-work implementation that does nothing. Fetches and script runs call their completion at
 * once with no outcome, every card list comes back empty, reauthorization yields nothing, and each
 * start, stop, reload and delete call returns without effect.
 */
#pragma once

#include "engine/CardPullWork.h"

namespace quillpane {

// Pull work that does nothing: fetches and script runs finish at once without an outcome.
class NullCardPullWork : public CardPullWork
{
public:
    void startNetworkMonitor(std::function<void(bool)>) override { }
    // The Started callback is never invoked, and done runs inside this call, before fetchHTTP
    // returns, rather than on a later turn of the event loop.
    void fetchHTTP(const CardConfig &, Started, Completion done) override { done(std::nullopt); }
    void runScript(const CardConfig &, Started, Completion done) override { done(std::nullopt); }
    void startTimer(const CardConfig &, Tick) override { }
    void startScriptTimer(const CardConfig &, Tick) override { }
    void stopTimer(const Uuid &) override { }
    void stopScriptTimer(const Uuid &) override { }
    void startWatching(const CardConfig &, Completion) override { }
    void stopWatching(const Uuid &) override { }
    void reloadFile(const Uuid &) override { }
    // No reauthorized config is ever produced.
    std::optional<CardConfig> reauthorizeFile(const CardConfig &) override { return std::nullopt; }
    std::vector<CardConfig> installDefaultCards() override { return {}; }
    std::vector<CardConfig> defaultScriptCards() override { return {}; }
    std::vector<CardConfig> sampleCards() override { return {}; }
    void refreshAgents() override { }
    void deleteClientSecret(const Uuid &) override { }
};

} // namespace quillpane
