#pragma once

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "engine/CardBudget.h"
#include "engine/CredentialManager.h"
#include "model/CardFetchResult.h"
#include "model/CardState.h"
#include "model/Uuid.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "model/records/CardImportMode.h"
#include "platform/FreedMemoryTrimmer.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#endif

#include <QObject>
#include <QString>

namespace quillpane {

struct CardExport;
class CardPullWork;
struct CardPullOutcome;
class CardStateCache;
class Clock;
class CloudCardPusher;
class SecretStore;
class UserDefaults;
class WidgetSnapshotWriter;
struct PushData;

// The card store: every card definition and every live card state of the program, in the
// user's order. Everything else reads its lists and changes cards only through its
// operations. Definitions persist in the standard user defaults under "cardConfigs"
// without their secrets, which live in the keychain. Lives on the main thread; changes are
// published through the *Changed signals.
class CardManager : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        UserDefaults &defaults; // the standard domain
        SecretStore &secrets;
        CardStateCache &stateCache;
        WidgetSnapshotWriter &widgetSnapshot;
        CardPullWork &pullWork;
        Scheduler &scheduler;
        Clock &clock;
        // The persistCardState setting, read at each use. Required.
        std::function<bool()> persistCardState;
        // Where an unreadable stored card list is copied; empty means beside defaults.json.
        QString setAsideDir {};
        // Where pushes to a card linked to a cloud card go on to; nullptr: nowhere.
        CloudCardPusher *cloudPusher = nullptr;
        // Whether the cloud account is signed in, asked only before a push would go on to the
        // cloud; empty counts as signed out.
        std::function<bool()> isLoggedIn {};
        // What one card, and all cards together, may keep (see CardBudget).
        std::size_t maxCardBytes = pushbounds::kMaxCardBytes;
        std::size_t maxAllCardsBytes = pushbounds::kMaxAllCardsBytes;
    };

    // The card taken out by deleteCard, kept for undoDelete until the undo window ends.
    struct DeletedCard
    {
        CardConfig config;
        CardState state;
        std::size_t index = 0; // its position in cardConfigs
    };

    struct ImportResult
    {
        int added = 0;
        int skipped = 0;
        bool includesCredentials = false;
    };

    static constexpr const char *kConfigsKey = "cardConfigs";
    static constexpr const char *kAppGroupId = "group.com.quillpane";
    static constexpr std::chrono::milliseconds kUndoWindow { 30000 };

    // Loads the stored cards (and queues their start-up work), installs the default cards,
    // starts the refresh timers, and queues the file watches and first script runs for
    // the next turn of the event loop. Services are borrowed and must outlive the manager.
    // Throws std::invalid_argument when persistCardState is empty.
    explicit CardManager(const Services &services, QObject *parent = nullptr);
    ~CardManager() override;


    const std::vector<CardConfig> &cardConfigs() const { return m_cardConfigs; }
    const std::vector<CardState> &cardStates() const { return m_cardStates; }
    bool isOnline() const { return m_isOnline; }
    void setOnline(bool online);
    const std::optional<DeletedCard> &deletedCard() const { return m_deletedCard; }

    // A new card's state: HTTP and script cards "Not loaded" and loading, file and push
    // cards awaiting data.
    static CardState initialState(const CardConfig &config);

    // First match by id; nullptr when none.
    const CardConfig *config(const Uuid &id) const;
    const CardState *state(const Uuid &id) const;

    // Appends the card, stores it with its secrets and starts its updates.
    void addCard(const CardConfig &config);
    // Replaces the definition with the same id (none: nothing happens), keeps its live
    // result and restarts its updates by its new source.
    void updateCard(const CardConfig &config);
    // Removes the card at once and keeps it restorable for kUndoWindow. A deletion that was
    // still pending is finished at once.
    void deleteCard(const CardConfig &config);
    // Puts the last deleted card back at its position; false when there is none.
    bool undoDelete();
    // Finishes the pending deletion: the card's secrets, OAuth2 client secret and cached
    // result go. Run by the undo window's end.
    void purgeDeletedCard();
    // Starts whatever keeps the card's data current, by its source.
    void startCardUpdates(const CardConfig &config);
    // `to` counts positions before the move and may equal the number of cards.
    void moveCard(int from, int to);
    // At quit: finishes a pending deletion and writes what the state cache and the widget
    // snapshot still hold back.
    void prepareForQuit();

    // The export document: pretty-printed JSON with sorted keys; nullopt when it cannot be
    // encoded.
    std::optional<std::string> exportCards(bool includeCredentials) const;
    // Throws DecodeError, before anything changes, when `data` is not an export document.
    ImportResult importCards(std::string_view data, CardImportMode mode);
    // The same for a document already decoded (off the main thread). The whole import is one
    // change: the list is stored once and its watchers hear of it once, whatever its size.
    ImportResult importCards(const CardExport &document, CardImportMode mode);

    // Writes the definitions, without their secrets, to the user defaults.
    void saveConfigs();

    // Puts each card's cached last result into its state.
    void restoreCachedStates();
    // Refresh timers of every HTTP card.
    void startAllTimers();
    // Script timers of every script card with a positive interval, and one run of each.
    void startAllScriptTimers();
    // Watches of every file card.
    void registerFileWatches();
    // One fetch or script run through the pull work: the card shows it is loading while it
    // runs, and `done` follows the recorded result. An HTTP card while offline records "No
    // internet connection" without a fetch.
    void fetchHTTP(const CardConfig &config, std::function<void()> done = {});
    void runScript(const CardConfig &config, std::function<void()> done = {});
    // Refreshes every card once, one after another, in the order the list had at the call;
    // `done` follows the last one.
    void refreshAll(std::function<void()> done = {});
    // Refreshes the first card with that id; a card that does not exist is ignored.
    void refreshCard(const Uuid &cardId, std::function<void()> done = {});
    // A new report of the network path: the online flag follows it, and coming back online
    // refreshes every card.
    void networkPathChanged(bool satisfied);
    // Lets the user pick a file card's file again and restarts its watch with the new access.
    void reauthorizeFileAccess(const Uuid &cardId);
    // The "Load Sample Cards" action: the two script cards again, then the six samples when
    // the build has a samples address.
    void addDefaultScriptCards();
    void loadSampleCards();

    // Records one result of the card: a failure after a success keeps the last good data,
    // marked stale, with the error beside it. Successes go to the state cache when
    // persistCardState is on; every recorded result rewrites the widget snapshot.
    void updateState(const Uuid &id, const CardFetchResult &result);
    // updateState, then replaces the card's actions when `actions` is present.
    void updateStateWithActions(const Uuid &id, const CardFetchResult &result,
                                const std::optional<std::vector<CardAction>> &actions);
    // Back to awaitingPush with no cached result, in memory and in the state cache.
    void clearCardData(const Uuid &id);
    // Marks a fetch or script run of the card as under way (or not).
    void setLoading(const Uuid &id, bool loading);
    // Replaces the card-level actions of the card's state (absent clears them).
    void setActions(const Uuid &id, const std::optional<std::vector<CardAction>> &actions);

    // Merges one pushed message into its push card; `fromCloud` suppresses the cloud forward.
    // A push that would take the card, or all cards, past what they may keep is refused: the
    // card keeps what it had and the reason comes back. `claimedBytes`: the push's room was
    // already claimed from budget() (on the thread that took it), for that many bytes.
    std::optional<std::string> handlePush(const PushData &message, bool fromCloud,
                                          std::optional<std::size_t> claimedBytes = std::nullopt);
    // What the cards keep; any thread may claim room from it for a push.
    CardBudget &budget() { return m_budget; }
    const CardBudget &budget() const { return m_budget; }

    // Rewrites the widget snapshot from the current states.
    void writeWidgetData();

signals:
    void cardConfigsChanged();
    void cardStatesChanged();
    void isOnlineChanged();
    void deletedCardChanged();

private:
    void loadConfigs();
    void runStartupTask(std::vector<CardConfig> loaded);
    void fetchInTurn(std::shared_ptr<const std::vector<CardConfig>> configs, std::size_t next);
    void setAsideUnreadableConfigs(const Json &stored, const std::string &reason);

    // The pull side (CardManager_pull.cpp): timers and watches that come back to this store,
    // and what each fetch, run or read hands back.
    void startHTTPTimer(const CardConfig &config);
    void startScriptTimer(const CardConfig &config);
    void startWatch(const CardConfig &config);
    std::function<void()> markLoading(const Uuid &id);
    std::function<void(std::optional<CardPullOutcome>)> finishPull(const Uuid &id, std::function<void()> done);
    void recordPull(const Uuid &id, CardPullOutcome outcome);
    void refreshOne(const CardConfig &config, std::function<void()> done);
    void refreshFrom(std::shared_ptr<const std::vector<CardConfig>> configs, std::size_t next,
                     std::function<void()> done);
    void installDefaultCards();

    // Removes what a deleted card left behind, unless a card with its id is back.
    void purgeCard(const CardConfig &config);
    void cancelUndoTimer();
    // Keeps `deleted` for undoDelete until the undo window ends, finishing an earlier deletion.
    void holdForUndo(DeletedCard deleted);
    // What deleteCard does for every card in turn, except storing the list: the caller does.
    void deleteAllCards();
    // What addCard does for each card, with one store of the list.
    void addCards(std::vector<CardConfig> configs);
    // Whether the card's current definition is still `config`.
    bool isCurrent(const CardConfig &config) const;
    bool persistCardState() const { return m_services.persistCardState(); }

    // Gives the state a revision no state had before.
    void stamp(CardState &state) { state.revision = ++m_lastRevision; }

    // updateState on the state at `index`; `actions`, when given, replace the state's actions
    // in the same change. The card is counted in the budget at `keptBytes`, or at what its
    // state keeps afterwards when not given.
    void recordResult(std::size_t index, CardFetchResult result,
                      const std::optional<std::vector<CardAction>> *actions,
                      std::optional<std::size_t> keptBytes = std::nullopt);
    // The budget follows the cards: which push card each identifier reaches, and no count for
    // a card that is gone (a deleted card is counted until it can no longer come back).
    void syncBudget();

    std::optional<std::size_t> configIndex(const Uuid &id) const;
    std::optional<std::size_t> stateIndex(const Uuid &id) const;

    Services m_services;
    CredentialManager m_credentials;

    std::vector<CardConfig> m_cardConfigs;
    std::vector<CardState> m_cardStates;
    bool m_isOnline = true;
    std::uint64_t m_lastRevision = 0;
    std::optional<DeletedCard> m_deletedCard;
    Scheduler::TaskId m_undoTimer = 0;
    Scheduler::TaskId m_startupTask = 0;
    Scheduler::TaskId m_nextTurnTask = 0;
    // False when an unreadable stored list could not be copied aside: it is not overwritten.
    bool m_configsWritable = true;
    // A large pushed result replaced by a small one gives its memory back to the system.
    FreedMemoryTrimmer m_freedMemory;
    CardBudget m_budget;
};

} // namespace quillpane
