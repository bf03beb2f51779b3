/*
 * Shared fixture for CardManager tests that builds a manager over fakes for the store, keychain,
 * scheduler, clock and widget snapshot. It also supplies a RecordingPullWork that logs each
 * pull-side call by card name. Tests create managers with makeManager and add cards through add so
 * names show up in the log. They then read back names, states, snapshot counts and keychain items
 * through the helpers. All services are fixture members, so every manager made in one test shares
 * the same store, keychain and call log.
 */
#pragma once

#include "engine/CardManager.h"
#include "engine/CardPullWork.h"
#include "engine/CardStateCache.h"
#include "engine/CloudCardPusher.h"
#include "engine/WidgetSnapshotWriter.h"
#include "fakes/FakeClock.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TempHome.h"
#include "model/PushBounds.h"
#include "model/records/CardConfig.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace quillpane {

// Records every call by name ("fetch:A", "stopTimer:A", ...). Fetches and script runs
// wait until the test finishes them, so their order can be observed.
class RecordingPullWork : public CardPullWork
{
public:
    void startNetworkMonitor(std::function<void(bool)>) override { calls.push_back("monitor"); }
    // Logs the request for default cards and returns no cards.
    std::vector<CardConfig> installDefaultCards() override
    {
        calls.push_back("defaults");
        return {};
    }
    std::vector<CardConfig> defaultScriptCards() override { return {}; }
    std::vector<CardConfig> sampleCards() override { return {}; }
    // Fetches and script runs are queued in running rather than completed, and their Started
    // callback is ignored.
    void fetchHTTP(const CardConfig &c, Started, Completion done) override { begin("fetch:" + c.name, std::move(done)); }
    void runScript(const CardConfig &c, Started, Completion done) override { begin("script:" + c.name, std::move(done)); }
    void startTimer(const CardConfig &c, Tick) override { calls.push_back("timer:" + c.name); }
    void startScriptTimer(const CardConfig &c, Tick) override { calls.push_back("scriptTimer:" + c.name); }
    // Id-based calls log the name that add recorded for the card, or the id string when none was
    // recorded.
    void stopTimer(const Uuid &id) override { calls.push_back("stopTimer:" + nameOf(id)); }
    void stopScriptTimer(const Uuid &id) override { calls.push_back("stopScriptTimer:" + nameOf(id)); }
    void startWatching(const CardConfig &c, Completion) override { calls.push_back("watch:" + c.name); }
    void stopWatching(const Uuid &id) override { calls.push_back("unwatch:" + nameOf(id)); }
    void reloadFile(const Uuid &id) override { calls.push_back("reload:" + nameOf(id)); }
    std::optional<CardConfig> reauthorizeFile(const CardConfig &) override { return std::nullopt; }
    void refreshAgents() override { calls.push_back("refreshAgents"); }
    void deleteClientSecret(const Uuid &id) override { calls.push_back("deleteClientSecret:" + nameOf(id)); }

    // Finishes the oldest running fetch or script run, without an outcome.
    void finishNext()
    {
        // Fails the test when nothing is running. The completion is moved out and popped before it
        // runs, so a completion that starts another fetch appends to running without disturbing
        // this one.
        ASSERT_FALSE(running.empty());
        Completion done = std::move(running.front());
        running.pop_front();
        done(std::nullopt);
    }
    // Keeps finishing until the queue is empty, including runs that earlier completions started.
    void finishAll()
    {
        while (!running.empty())
            finishNext();
    }

    std::vector<std::string> calls;
    std::deque<Completion> running;
    // Filled by the fixture's add; ids missing from it are logged as their string form.
    std::map<Uuid, std::string> names;

private:
    void begin(std::string call, Completion done)
    {
        calls.push_back(std::move(call));
        running.push_back(std::move(done));
    }
    std::string nameOf(const Uuid &id) const
    {
        const auto it = names.find(id);
        return it == names.end() ? id.toString() : it->second;
    }
};

// Each call draws a new random id, so two cards with the same name stay distinct. The url is built
// from the name, and the source defaults to an HTTP pull.
inline CardConfig makeCard(const std::string &name, CardSource source = CardSource::pull(PullMode::http))
{
    CardConfig c;
    c.id = Uuid::random();
    c.name = name;
    c.url = "https://example.com/" + name;
    c.source = std::move(source);
    return c;
}

class CardManagerFixture : public ::testing::Test
{
protected:
    // Uses the fixture's defaults unless another store is given. The persist and logged-in flags
    // are read through lambdas whenever the manager asks, so changing them also reaches a manager
    // that already exists.
    std::unique_ptr<CardManager> makeManager(UserDefaults *store = nullptr)
    {
        return std::make_unique<CardManager>(CardManager::Services {
            store ? *store : defaults,
            secrets,
            cache,
            snapshot,
            work,
            scheduler,
            clock,
            [this] { return persist; },
            home.path() + "/config",
            cloudPusher,
            [this] { return loggedIn; },
            maxCardBytes,
            maxAllCardsBytes,
        });
    }

    // Adds the card and remembers its name for the recorded calls.
    void add(CardManager &manager, const CardConfig &c)
    {
        // The name is recorded before addCard so calls made during the add already log it.
        work.names[c.id] = c.name;
        manager.addCard(c);
    }

    std::vector<std::string> names(const CardManager &manager) const
    {
        std::vector<std::string> out;
        for (const CardConfig &c : manager.cardConfigs())
            out.push_back(c.name);
        return out;
    }
    std::vector<std::string> stateNames(const CardManager &manager) const
    {
        std::vector<std::string> out;
        for (const CardState &s : manager.cardStates())
            out.push_back(s.config.name);
        return out;
    }

    // How many snapshots were stored so far; writes of one event-loop turn count once.
    int snapshots()
    {
        // Flushes pending snapshot writes first so the count includes them.
        snapshot.flush();
        return appGroup.writeCount();
    }

    std::string secret(const std::string &account) const
    {
        const auto it = secrets.items.find({ keychain::kCredentialsService, account });
        return it == secrets.items.end() ? std::string("<none>") : it->second;
    }

    TempHome home;
    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    FakeScheduler scheduler;
    FakeClock clock;
    // The cache and the snapshot writer use members declared above them, which declaration order
    // initialises first.
    CardStateCache cache { scheduler, home.path() + "/data/state_cache.json" };
    RecordingPullWork work;
    FakeUserDefaults appGroup;
    FakeWidgetReloader reloader;
    WidgetSnapshotWriter snapshot { &appGroup, reloader, scheduler };
    // These values feed makeManager; tests may change them before creating a manager, and persist
    // and loggedIn also afterwards.
    bool persist = true;
    CloudCardPusher *cloudPusher = nullptr;
    bool loggedIn = false;
    std::size_t maxCardBytes = pushbounds::kMaxCardBytes;
    std::size_t maxAllCardsBytes = pushbounds::kMaxAllCardsBytes;
};

} // namespace quillpane
