#pragma once

// The pull side of the card engine: HTTP fetches, script runs, the per-card refresh and
// script timers, the file watches and the network monitor. The card store decides when each
// of these runs; this decides how, and hands every outcome back through the call's
// completion. Lives on the main thread.

#include "engine/CardPullWork.h"
#include "engine/ScriptTokenSource.h"
#include "model/Uuid.h"
#include "platform/Scheduler.h"
#include "sources/FileWatchManager.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

class AgentRefresher;
class Clock;
class FileBookmarkManager;
class NetworkMonitor;
class OAuth2TokenManager;
class ScriptExecutor;
class SecureURLSession;
class UserDefaults;
struct CardConfig;

class CardPullEngine : public QObject, public CardPullWork, public FileWatchResultSink
{
    Q_OBJECT

public:
    struct Services
    {
        Scheduler &scheduler;
        const Clock &clock;
        UserDefaults &defaults; // the standard domain ("defaultCardsV2Installed")
        SecureURLSession &session;
        OAuth2TokenManager &oauth2;
        // Where a file card's file is chosen again.
        FileBookmarkManager &bookmarks;
        // Cards addressed to the cloud's worker hosts are sent with its script token.
        ScriptTokenSource &scriptTokens;
        // Runs the script cards' scripts, with the user's weather location.
        const ScriptExecutor &scripts;
        AgentRefresher *agents = nullptr; // nullptr: agent cards refresh nothing
        FileWatchManager *fileWatches = nullptr; // nullptr: the engine keeps its own
        // Empty: <Application Support>/scripts.
        QString scriptsFolder {};
        // Where the sample cards are served; nullopt: the built-in address.
        std::optional<std::string> samplesBaseURL {};
        // Off in tests that report network changes themselves.
        bool watchNetwork = true;
    };

    // Timer intervals are kept between 30 seconds and the longest delay a timer takes.
    static constexpr std::chrono::milliseconds kMinimumInterval { 30000 };
    static constexpr std::chrono::milliseconds kMaximumInterval { 2147483647 };
    // What a script card without a script reports: the words of the card list, and the way out.
    static constexpr std::string_view kNoScriptMessage =
        "No script selected \u2014 choose one in the card's editor";
    // The interval a timer runs at for `seconds`.
    static std::chrono::milliseconds timerInterval(double seconds);

    explicit CardPullEngine(const Services &services, QObject *parent = nullptr);
    ~CardPullEngine() override;


    // CardPullWork
    void startNetworkMonitor(std::function<void(bool satisfied)> changed) override;
    void fetchHTTP(const CardConfig &config, Started started, Completion done) override;
    void runScript(const CardConfig &config, Started started, Completion done) override;
    void startTimer(const CardConfig &config, Tick tick) override;
    void startScriptTimer(const CardConfig &config, Tick tick) override;
    void stopTimer(const Uuid &cardId) override;
    void stopScriptTimer(const Uuid &cardId) override;
    void startWatching(const CardConfig &config, Completion read) override;
    void stopWatching(const Uuid &cardId) override;
    void reloadFile(const Uuid &cardId) override;
    std::optional<CardConfig> reauthorizeFile(const CardConfig &config) override;
    std::vector<CardConfig> installDefaultCards() override;
    std::vector<CardConfig> defaultScriptCards() override;
    std::vector<CardConfig> sampleCards() override;
    void refreshAgents() override;
    void deleteClientSecret(const Uuid &cardId) override;

    // FileWatchResultSink: each watched file's reads go to its watch's completion.
    void updateState(const Uuid &cardId, const CardFetchResult &result) override;
    void updateStateWithActions(const Uuid &cardId, const CardFetchResult &result,
                                const std::optional<std::vector<CardAction>> &actions) override;

    // The agent tracking is built after the card store, which needs this engine first.
    void setAgentRefresher(AgentRefresher *agents) { m_services.agents = agents; }

    FileWatchManager &fileWatches() { return *m_fileWatches; }
    bool hasTimer(const Uuid &cardId) const { return m_timers.count(cardId) != 0; }
    bool hasScriptTimer(const Uuid &cardId) const { return m_scriptTimers.count(cardId) != 0; }
    std::optional<std::chrono::milliseconds> timerInterval(const Uuid &cardId) const;
    std::optional<std::chrono::milliseconds> scriptTimerInterval(const Uuid &cardId) const;

private:
    struct Timer
    {
        Scheduler::TaskId task = 0;
        std::uint64_t serial = 0;
        std::chrono::milliseconds interval { 0 };
    };

    void startRepeating(std::map<Uuid, Timer> &timers, const CardConfig &config,
                        std::chrono::milliseconds interval, Tick tick);
    void scheduleTick(std::map<Uuid, Timer> &timers, const Uuid &cardId, std::uint64_t serial,
                      const CardConfig &config, Tick tick);
    void stop(std::map<Uuid, Timer> &timers, const Uuid &cardId);

    void sendFetch(const CardConfig &config, const QUrl &url, const std::optional<std::string> &authorization,
                   Completion done);
    void deliverRead(const Uuid &cardId, CardPullOutcome outcome);
    QString scriptsFolder() const;

    Services m_services;
    std::unique_ptr<FileWatchManager> m_ownFileWatches;
    FileWatchManager *m_fileWatches = nullptr;
    NetworkMonitor *m_networkMonitor = nullptr;
    std::map<Uuid, Timer> m_timers;
    std::map<Uuid, Timer> m_scriptTimers;
    std::map<Uuid, Completion> m_fileReads;
    std::uint64_t m_nextSerial = 1;
};

} // namespace quillpane
