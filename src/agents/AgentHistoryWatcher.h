#pragma once

#include "agents/AgentHistoryLog.h"
#include "agents/AgentMessage.h"
#include "agents/AgentMetrics.h"
#include "model/SystemClock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QSocketNotifier;

namespace quillpane {

// Follows one agent's history file: reads it whole at start, then only the bytes appended
// whenever inotify reports a write, and hands the agent's activity figures to the owner after
// every read.
//
// The inotify watch is on the file's inode, as an open descriptor would be: after a new file
// is renamed over the path, events stop and only full reloads (reloadHistory, by path) see it.
// Reads and figures run on a worker, one operation of a watcher at a time and in the order
// asked (a write event arriving while one is already waiting merges into it); results come
// back to the owning thread, the main thread. Nothing arrives after stop(), and nothing runs.
// Reading and the figures are AgentHistoryLog's.
class AgentHistoryWatcher
{
public:
    using Parser = std::function<std::optional<AgentMessage>(std::string_view line)>;
    // Asked on the main thread for a checkpoint of a new session's project; the outcome is
    // not awaited.
    using CheckpointRequest = std::function<void(const std::string &projectName, const std::string &projectPath)>;

    struct Environment
    {
        // The clock and time zone (an IANA id; empty for the system's) of the local days.
        // `clock` is read on the worker.
        const Clock &clock = systemClock();
        std::string zoneId;
        CheckpointRequest requestCheckpoint;
    };

    // Nothing is opened until start().
    AgentHistoryWatcher(std::string trackerId, std::string historyPath,
                        std::optional<std::vector<std::uint8_t>> bookmarkData, Parser parser,
                        Environment environment);
    ~AgentHistoryWatcher();
    AgentHistoryWatcher(const AgentHistoryWatcher &) = delete;
    AgentHistoryWatcher &operator=(const AgentHistoryWatcher &) = delete;

    // Called on the main thread with every computed set of figures (usage fields empty).
    // May stop the watcher, but must not destroy it synchronously.
    std::function<void(const AgentMetrics &)> onMetricsUpdated;

    // Resolves the bookmark, checks the folder and the file, arms the watch and queues the
    // first full read. Throws AgentWatchError, or BookmarkResolutionError for a bookmark that
    // does not resolve; after a failure nothing is watched.
    void start();
    // Ends the watch; queued work is dropped and no result arrives afterwards. A read under way
    // is cancelled and awaited, so the clock and parser may go once this returns. Idempotent.
    void stop();
    // Queues a full re-read of `path`, replacing every message read so far.
    void reloadHistory(const std::string &path);
    // Queues a read of the bytes of `path` appended since the last read.
    void readNewEntries(const std::string &path);

    const std::string &trackerId() const { return m_trackerId; }
    const std::string &historyPath() const { return m_historyPath; }
    // The resolved data folder while access is held.
    const std::optional<std::string> &resolvedPath() const { return m_resolvedPath; }
    // The resolved folder's "history.jsonl" when there is a bookmark, else historyPath.
    std::string currentHistoryPath() const;
    bool isWatching() const { return m_watching; }

    // As of the last delivered result: bytes consumed and messages held.
    std::uint64_t lastFileOffset() const { return m_lastFileOffset; }
    std::size_t messageCount() const { return m_messageCount; }

private:
    struct Worker;

    void readEvents();
    void deliver(const AgentHistoryLog::Update &update);

    std::string m_trackerId;
    std::string m_historyPath;
    std::optional<std::vector<std::uint8_t>> m_bookmarkData;
    Environment m_environment;
    std::optional<std::string> m_resolvedPath;
    std::shared_ptr<Worker> m_worker;
    int m_inotifyFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QObject *m_receiver = nullptr; // deleted later: stop() may run inside a delivery
    bool m_watching = false;
    bool m_stopped = false;
    std::uint64_t m_lastFileOffset = 0;
    std::size_t m_messageCount = 0;
};

} // namespace quillpane
