#pragma once

#include "model/JsonFwd.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <functional>
#include <vector>

namespace quillpane {

struct CardState;
class UserDefaults;
class WidgetReloader;

// Writes the snapshot that desktop widgets read: one dictionary per card under
// "widgetCardData" in the app-group defaults, then asks the widgets to reload.
//
// Writes are coalesced: the first request arms a one-second window, and at its end the
// snapshot is built once from the states as they are then, stored and the widgets reloaded.
// A stream of results thus costs one snapshot a second, and a crash loses at most that
// second. flush() stores a pending snapshot at once and waits until it is on disk.
class WidgetSnapshotWriter
{
public:
    static constexpr const char *kWidgetCardDataKey = "widgetCardData";
    static constexpr std::chrono::milliseconds kWriteDelay { 1000 };
    // Builds the snapshot to store (see build()); called on the main thread when it is stored.
    using Builder = std::function<Json()>;

    // `appGroup` may be null: the group is unavailable and nothing is ever written.
    WidgetSnapshotWriter(UserDefaults *appGroup, WidgetReloader &reloader, Scheduler &scheduler);
    ~WidgetSnapshotWriter();
    WidgetSnapshotWriter(const WidgetSnapshotWriter &) = delete;
    WidgetSnapshotWriter &operator=(const WidgetSnapshotWriter &) = delete;

    // `build` replaces the builder of a pending write.
    void write(Builder build);
    void flush();
    bool hasPendingWrite() const { return m_pendingTask != 0; }

    // The snapshot of the states, in their order (an empty array for none).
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
