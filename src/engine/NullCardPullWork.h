#pragma once

#include "engine/CardPullWork.h"

namespace quillpane {

// Pull work that does nothing: fetches and script runs finish at once without a result.
class NullCardPullWork : public CardPullWork
{
public:
    void startNetworkMonitor(CardManager &) override { }
    void installDefaultCards(CardManager &) override { }
    void fetchHTTP(const CardConfig &, Done done) override { done(); }
    void runScript(const CardConfig &, Done done) override { done(); }
    void startTimer(const CardConfig &) override { }
    void startScriptTimer(const CardConfig &) override { }
    void stopTimer(const Uuid &) override { }
    void stopScriptTimer(const Uuid &) override { }
    void startWatching(const CardConfig &) override { }
    void stopWatching(const Uuid &) override { }
    void deleteClientSecret(const Uuid &) override { }
};

} // namespace quillpane
