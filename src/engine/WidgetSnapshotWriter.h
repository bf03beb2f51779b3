#pragma once

#include "model/CardFetchResult.h"
#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardState;
class UserDefaults;
class WidgetReloader;

// Writes the snapshot that desktop widgets read: one dictionary per card under
// "widgetCardData" in the app-group defaults, then asks the widgets to reload.
//
// Writes are coalesced: the first request arms a one-second window, and at its end the
// cards are taken once from the states as they are then, stored and the widgets reloaded.
// A stream of results thus costs one snapshot a second, and a crash loses at most that
// second. flush() stores a pending snapshot at once and waits until it is on disk.
//
// Taking the cards costs the main thread no copy of their items (results are shared); the
// snapshot is made from them and written where the app group writes its file, off the main
// thread (UserDefaults::setValueBuilder).
class WidgetSnapshotWriter
{
public:
    static constexpr const char *kWidgetCardDataKey = "widgetCardData";
    static constexpr std::chrono::milliseconds kWriteDelay { 1000 };

    // What the snapshot shows of one card.
    struct Card
    {
        Uuid id;
        std::string name;
        bool isStale = false;
        CardFetchResult result;
        std::optional<std::chrono::system_clock::time_point> lastSuccessfulUpdate;
    };
    // Takes the cards to store; called on the main thread when the snapshot is stored.
    using Builder = std::function<std::vector<Card>()>;

    // `appGroup` may be null: the group is unavailable and nothing is ever written.
    WidgetSnapshotWriter(UserDefaults *appGroup, WidgetReloader &reloader, Scheduler &scheduler);
    ~WidgetSnapshotWriter();
    WidgetSnapshotWriter(const WidgetSnapshotWriter &) = delete;
    WidgetSnapshotWriter &operator=(const WidgetSnapshotWriter &) = delete;

    // `build` replaces the builder of a pending write.
    void write(Builder build);
    void flush();
    bool hasPendingWrite() const { return m_pendingTask != 0; }

    // The cards of the states, in their order.
    static std::vector<Card> cardsOf(const std::vector<CardState> &states);
    // The snapshot of the cards, in their order (an empty array for none). Any thread.
    static Json build(const std::vector<Card> &cards);
    static Json build(const std::vector<CardState> &states);

private:
    void store();

    UserDefaults *m_appGroup;
    WidgetReloader &m_reloader;
    Scheduler &m_scheduler;
    Builder m_pending;
    Scheduler::TaskId m_pendingTask = 0;
};

} // namespace quillpane
