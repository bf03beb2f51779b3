#pragma once

#include "sources/FileWatchError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QObject;
class QSocketNotifier;
class QTimer;

namespace quillpane {

class WorkerChannel;

// One delivery: all bytes of the file, or why they could not be had.
using FileWatchResult = std::variant<std::string, FileWatchError>;

// Follows one file chosen for a file card and hands its whole contents to the owner once at
// start and every time it changes.
//
// Change events come from inotify on the file itself (writes, attribute changes, deletion,
// being moved away) and on its folder (an entry of the file's name created, moved in, deleted
// or moved out), so editors that save by writing a new file and renaming it over the old one
// are followed: the file watch is dropped and set up again on the new file a short moment
// later, and the new contents are delivered even when their modification time equals the old
// one. A poll of the modification time backs the events up.
//
// Modification times here are as coarse as the kernel's clock tick, so two writes can share
// one; a write event therefore re-reads the file when its time has not gone backwards, while
// an attribute-only event and the poll deliver only when the time moved forward.
//
// Lives on the thread that creates it, which must run a Qt event loop (the main thread); the
// file is read on a worker thread (regular files only, at most kMaxFileSize bytes) and every
// delivery is made on the owning thread. The callback may stop the watcher, but must not destroy it
// synchronously (the owner hands deliveries on through its event queue).
class SingleFileWatcher
{
public:
    // Larger files are not read; the card gets a read failure that says so.
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

    struct Timing
    {
        std::chrono::milliseconds pollInterval { 2000 };
        // How long after a delete or rename the file is looked for again.
        std::chrono::milliseconds reopenDelay { 100 };
    };

    SingleFileWatcher(std::string filePath, std::optional<std::vector<std::uint8_t>> bookmarkData);
    SingleFileWatcher(std::string filePath, std::optional<std::vector<std::uint8_t>> bookmarkData,
                      Timing timing);
    ~SingleFileWatcher();
    SingleFileWatcher(const SingleFileWatcher &) = delete;
    SingleFileWatcher &operator=(const SingleFileWatcher &) = delete;

    const std::string &filePath() const { return m_filePath; }
    const std::optional<std::vector<std::uint8_t>> &bookmarkData() const { return m_bookmarkData; }
    std::chrono::milliseconds pollInterval() const { return m_timing.pollInterval; }

    std::function<void(const FileWatchResult &)> onFileChanged;

    // Starts watching and reads the current contents; the delivery follows from the event
    // loop. Throws
    // FileWatchError (bookmarkResolutionFailed, bookmarkStale, accessDenied, fileNotFound);
    // after a throw nothing is held. Does nothing while watching.
    void start();
    // Does nothing unless watching.
    void stop();

    // Delivers the file when its modification time moved past the last one (or there is no
    // last one). Clear the last time first to force a re-read.
    void checkForChanges();
    // The timer's check: only when there is a last time and the file's is later.
    void pollForChanges();
    // The reaction to the file being deleted or replaced: drops the file watch and looks for
    // the file again after the reopen delay.
    void reopenFile();

    void clearLastModifiedTime() { m_lastModifiedTime.reset(); }
    std::optional<std::chrono::system_clock::time_point> lastModifiedTime() const
    {
        return m_lastModifiedTime;
    }

    bool isWatching() const { return m_watching; }
    // The path from the bookmark, while it is in use.
    const std::optional<std::string> &resolvedPath() const { return m_resolvedPath; }
    // Whether change events for the file itself are armed (false while reopening, or after the
    // file could not be found again).
    bool hasFileEvents() const { return m_fileWatch >= 0; }

private:
    struct LaterDelete
    {
        void operator()(QObject *object) const;
    };

    const std::string &readPath() const { return m_resolvedPath ? *m_resolvedPath : m_filePath; }
    void check(bool acceptEqualTime);
    bool armFileWatch();
    void armFolderWatch();
    void readEvents();
    void reopenNow();
    void releaseAccess();
    void closeEvents();
    void deliver(const FileWatchResult &result);
    void readAndDeliver(const std::string &path);

    const std::string m_filePath;
    const std::optional<std::vector<std::uint8_t>> m_bookmarkData;
    const Timing m_timing;

    int m_inotifyFd = -1;
    int m_fileWatch = -1;
    int m_folderWatch = -1;
    std::unique_ptr<QSocketNotifier, LaterDelete> m_notifier;
    std::unique_ptr<QTimer, LaterDelete> m_pollTimer;
    std::unique_ptr<QTimer, LaterDelete> m_reopenTimer;
    std::unique_ptr<QObject, LaterDelete> m_receiver; // where read results arrive
    std::unique_ptr<WorkerChannel> m_reads;
    bool m_reading = false;
    std::optional<std::string> m_readAgain;
    std::optional<std::string> m_resolvedPath;
    std::optional<std::chrono::system_clock::time_point> m_lastModifiedTime;
    bool m_watching = false;
};

} // namespace quillpane
