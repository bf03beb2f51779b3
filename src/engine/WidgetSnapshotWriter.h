#pragma once

#include "model/JsonFwd.h"
#include "platform/Scheduler.h"

#include <memory>
#include <vector>

namespace quillpane {

struct CardState;
class UserDefaults;
class WidgetReloader;

// Writes the snapshot that desktop widgets read: one dictionary per card under
// "widgetCardData" in the app-group defaults, then asks the widgets to reload.
//
// A burst of results within one turn of the event loop is stored once: write() builds the
// snapshot at once, and the store and reload follow on the next turn with the latest one.
// flush() stores a pending snapshot at once.
class WidgetSnapshotWriter
{
public:
    static constexpr const char *kWidgetCardDataKey = "widgetCardData";

    // `appGroup` may be null: the group is unavailable and nothing is ever written.
    WidgetSnapshotWriter(UserDefaults *appGroup, WidgetReloader &reloader, Scheduler &scheduler);
    ~WidgetSnapshotWriter();
    WidgetSnapshotWriter(const WidgetSnapshotWriter &) = delete;
    WidgetSnapshotWriter &operator=(const WidgetSnapshotWriter &) = delete;

    void write(const std::vector<CardState> &states);
    void flush();
    bool hasPendingWrite() const { return m_pendingTask != 0; }

    // The snapshot of the states, in their order (an empty array for none).
    static Json build(const std::vector<CardState> &states);

private:
    void store();

    UserDefaults *m_appGroup;
    WidgetReloader &m_reloader;
    Scheduler &m_scheduler;
    std::unique_ptr<Json> m_pending;
    Scheduler::TaskId m_pendingTask = 0;
};

} // namespace quillpane
