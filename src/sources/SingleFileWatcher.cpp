/*
 * Watches one file, optionally reached through bookmark data whose access is held while watching,
 * and passes each new content or failure to onFileChanged. inotify watches on the file and its
 * folder trigger checks, and a poll timer catches changes when events are missing; both compare
 * the modification time with the last one seen. Whole-file reads run one at a time through a
 * WorkerChannel, and changes during a read queue one more read. When the file or its folder is
 * deleted, moved or replaced, the file watch is dropped and re-armed after a delay. start() comes
 * first; stop(), also run by the destructor, undoes it.
 */
#include "sources/SingleFileWatcher.h"
#include "model/ConsoleLog.h"

#include "sources/FileBookmark.h"
#include "sources/RegularFile.h"
#include "sources/WorkerChannel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

namespace {

// Events on the file's own inode: content writes, metadata changes, and the inode being deleted or
// moved.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// Entries appearing in or leaving the folder, which is how a save by replace shows up; IN_ONLYDIR
// makes the watch fail when the path is not a folder.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// IN_IGNORED arrives when the kernel drops a watch, for instance after the watched inode is
// deleted.
constexpr std::uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

std::optional<std::chrono::system_clock::time_point> modificationTime(const std::string &path)
{
    struct stat info
    {
    };
    // Absent when the file cannot be stat'ed, for instance when it does not exist.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    // Nanosecond precision, so two saves within one second still differ wherever the file system
    // records that precision.
    const auto sinceEpoch =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

FileWatchResult readWholeFile(const std::string &path)
{
    // Capped at kMaxFileSize: a larger file fails with the cap stated in MiB rather than being
    // read.
    RegularFileRead read = readRegularFile(path, SingleFileWatcher::kMaxFileSize);
    if (read.bytes)
        return std::move(*read.bytes);
    if (read.tooLarge)
        return FileWatchError::readFailed("File is larger than " +
                                          std::to_string(SingleFileWatcher::kMaxFileSize / (1024 * 1024)) + " MiB");
    return FileWatchError::readFailed(read.error);
}

// Examples: notes.txt gives ".", /notes.txt gives "/", and /a/b.txt gives /a.
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    // /a/b.txt gives b.txt; a path without a slash is its own name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void SingleFileWatcher::LaterDelete::operator()(QObject *object) const
{
    // The owner may stop the watcher from a delivery made inside one of these objects' own
    // signals, so they are never deleted on the spot.
    object->disconnect();
    object->deleteLater();
}

SingleFileWatcher::SingleFileWatcher(std::string filePath,
                                     std::optional<std::vector<std::uint8_t>> bookmarkData)
    : SingleFileWatcher(std::move(filePath), std::move(bookmarkData), Timing {})
{
}

SingleFileWatcher::SingleFileWatcher(std::string filePath,
                                     std::optional<std::vector<std::uint8_t>> bookmarkData, Timing timing)
    : m_filePath(std::move(filePath))
    , m_bookmarkData(std::move(bookmarkData))
    , m_timing(timing)
{
}

SingleFileWatcher::~SingleFileWatcher()
{
    stop();
}

void SingleFileWatcher::start()
{
    // A second start() while already watching does nothing.
    if (m_watching)
        return;

    if (m_bookmarkData) {
        ResolvedBookmark resolved;
        // Bookmark failures become FileWatchError, so callers see one error type; a stale bookmark
        // is refused rather than followed.
        try {
            resolved = FileBookmark::resolve(*m_bookmarkData);
        } catch (const BookmarkResolutionError &) {
            throw FileWatchError::bookmarkResolutionFailed();
        }
        if (resolved.isStale)
            throw FileWatchError::bookmarkStale();
        if (!FileBookmark::startAccessing(resolved.path))
            throw FileWatchError::accessDenied();
        // Remembered so that releaseAccess() ends the access on every later failure and on stop().
        m_resolvedPath = resolved.path;
    }

    struct stat info
    {
    };
    // Only a missing file or path component stops here; other stat failures go on to armFileWatch,
    // which decides about access.
    if (::stat(readPath().c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        releaseAccess();
        throw FileWatchError::fileNotFound();
    }

    // Without inotify the watcher still works, from the poll timer alone.
    m_inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotifyFd < 0)
        printLine("FileWatcher: no change events for " + readPath() + " (" + std::strerror(errno) +
                  "); polling only");
    // Without inotify this only checks that the file is readable.
    if (!armFileWatch()) {
        closeEvents();
        releaseAccess();
        throw FileWatchError::accessDenied();
    }
    armFolderWatch();
    if (m_inotifyFd >= 0) {
        m_notifier.reset(new QSocketNotifier(m_inotifyFd, QSocketNotifier::Read));
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readEvents(); });
    }

    // Set before the first check, because that check's read completion tests it before queuing
    // another read.
    m_watching = true;
    m_receiver.reset(new QObject);
    m_reads = std::make_unique<WorkerChannel>(m_receiver.get());

    m_pollTimer.reset(new QTimer);
    m_pollTimer->setInterval(m_timing.pollInterval);
    QObject::connect(m_pollTimer.get(), &QTimer::timeout, m_pollTimer.get(), [this] { pollForChanges(); });
    m_pollTimer->start();

    // No time is stored yet, so this first check always reads and delivers the current contents.
    checkForChanges();
}

void SingleFileWatcher::stop()
{
    if (!m_watching)
        return;
    // Timers and the notifier go before the access is released and the read channel is dropped, so
    // none of them fires into a half-stopped watcher.
    if (m_pollTimer)
        m_pollTimer->stop();
    m_pollTimer.reset();
    if (m_reopenTimer)
        m_reopenTimer->stop();
    m_reopenTimer.reset();
    closeEvents();
    releaseAccess();
    // A read still running is dropped with its result.
    m_reads.reset();
    m_receiver.reset();
    m_reading = false;
    m_readAgain.reset();
    m_watching = false;
}

void SingleFileWatcher::checkForChanges()
{
    check(false);
}

void SingleFileWatcher::check(bool acceptEqualTime)
{
    const std::string path = readPath();
    const auto modified = modificationTime(path);
    // With a stored time, a change needs a newer modification time, or an equal one when
    // acceptEqualTime is set, as write events ask, since a quick second write can keep the same
    // time. When stat fails, the file is read anyway, so the failure reaches the callback.
    if (modified && m_lastModifiedTime) {
        const bool unchanged =
            acceptEqualTime ? *modified < *m_lastModifiedTime : *modified <= *m_lastModifiedTime;
        if (unchanged)
            return;
    }
    // A failed stat keeps the previous time.
    if (modified)
        m_lastModifiedTime = modified;
    readAndDeliver(path);
}

void SingleFileWatcher::pollForChanges()
{
    const std::string path = readPath();
    const auto modified = modificationTime(path);
    // Stricter than check(): nothing is read when stat fails or no time is stored yet, so polling
    // never reports a missing file and waits for a first successful check.
    if (!modified || !m_lastModifiedTime || *modified <= *m_lastModifiedTime)
        return;
    m_lastModifiedTime = modified;
    readAndDeliver(path);
}

void SingleFileWatcher::readAndDeliver(const std::string &path)
{
    if (!m_reads)
        return;
    // One read at a time; a change meanwhile reads once more after it.
    if (m_reading) {
        // Only the latest path is kept: three changes during one read lead to just one more read.
        m_readAgain = path;
        return;
    }
    m_reading = true;
    m_reads->run<FileWatchResult>([path] { return readWholeFile(path); },
                                  [this](FileWatchResult result) {
                                      m_reading = false;
                                      deliver(result);
                                      // Tested after delivery because the callback may have
                                      // stopped the watcher.
                                      if (m_readAgain && m_watching) {
                                          const std::string again = *m_readAgain;
                                          m_readAgain.reset();
                                          readAndDeliver(again);
                                      }
                                  });
}

void SingleFileWatcher::reopenFile()
{
    if (m_fileWatch >= 0) {
        // Fails harmlessly when the kernel already dropped the watch with its inode.
        ::inotify_rm_watch(m_inotifyFd, m_fileWatch);
        m_fileWatch = -1;
    }
    if (!m_watching)
        return;
    // Created on the first reopen and kept until stop().
    if (!m_reopenTimer) {
        m_reopenTimer.reset(new QTimer);
        m_reopenTimer->setSingleShot(true);
        QObject::connect(m_reopenTimer.get(), &QTimer::timeout, m_reopenTimer.get(), [this] { reopenNow(); });
    }
    // A burst of events from one save leads to one reopen.
    m_reopenTimer->start(m_timing.reopenDelay);
}

void SingleFileWatcher::reopenNow()
{
    // A file watch at 0 or above means an earlier reopen already re-armed the file.
    if (!m_watching || m_fileWatch >= 0)
        return;
    // Re-adds the folder watch when a folder event removed it.
    armFolderWatch();
    if (!armFileWatch()) {
        // The file is not back yet; a later folder event naming it triggers another reopen.
        deliver(FileWatchError::accessDenied());
        return;
    }
    // Cleared so the replacement file is read even when its modification time is not newer than
    // the old one.
    m_lastModifiedTime.reset();
    checkForChanges();
}

bool SingleFileWatcher::armFileWatch()
{
    // In polling-only mode no watch exists, and readability alone decides.
    if (m_inotifyFd < 0)
        return ::access(readPath().c_str(), R_OK) == 0;
    m_fileWatch = ::inotify_add_watch(m_inotifyFd, readPath().c_str(), kFileEvents);
    return m_fileWatch >= 0;
}

void SingleFileWatcher::armFolderWatch()
{
    if (m_inotifyFd < 0 || m_folderWatch >= 0)
        return;
    // Without the folder watch the file watch and the poll still work.
    m_folderWatch = ::inotify_add_watch(m_inotifyFd, folderOf(readPath()).c_str(), kFolderEvents);
}

void SingleFileWatcher::readEvents()
{
    const std::string name = nameOf(readPath());
    bool reopen = false;
    bool written = false;
    bool touched = false;

    // Aligned so event headers can be read in place; 16 KiB holds many events per read.
    alignas(inotify_event) std::array<char, 16 * 1024> buffer {};
    for (;;) {
        // The descriptor is non-blocking, so this loop drains every queued event and stops once
        // read reports nothing left.
        const ssize_t n = ::read(m_inotifyFd, buffer.data(), buffer.size());
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
            // Each record is the fixed header plus len bytes of name, so the next record starts
            // right after the name.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Lost events mean any change may have been missed, so the file is re-armed and read
            // again.
            if (event->mask & IN_Q_OVERFLOW) {
                reopen = true;
            } else if (event->wd == m_fileWatch) {
                if (event->mask & kGoneEvents)
                    reopen = true;
                else if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE))
                    written = true;
                else if (event->mask & IN_ATTRIB)
                    touched = true;
            } else if (event->wd == m_folderWatch) {
                if (event->mask & kGoneEvents) {
                    // The folder itself went away or moved: the path no longer leads to it.
                    ::inotify_rm_watch(m_inotifyFd, m_folderWatch);
                    m_folderWatch = -1;
                    reopen = true;
                } else if (event->len > 0 && name == event->name) {
                    reopen = true;
                }
            }
        }
    }

    // One action per batch, the strongest first: re-arming wins over a read after writes, which
    // wins over a check after metadata changes.
    if (reopen)
        reopenFile();
    else if (written)
        check(true);
    else if (touched)
        check(false);
}

void SingleFileWatcher::releaseAccess()
{
    if (m_resolvedPath) {
        // Ends the access that start() began for the resolved bookmark path.
        FileBookmark::stopAccessing(*m_resolvedPath);
        m_resolvedPath.reset();
    }
}

void SingleFileWatcher::closeEvents()
{
    // Disabled at once: its deferred deletion must not watch a closed descriptor.
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_notifier.reset();
    if (m_inotifyFd >= 0)
        ::close(m_inotifyFd); // drops every watch with it
    // The ids are reset as well, so later calls see no descriptor and no watches.
    m_inotifyFd = -1;
    m_fileWatch = -1;
    m_folderWatch = -1;
}

void SingleFileWatcher::deliver(const FileWatchResult &result)
{
    // Copied first, so the callback may replace or clear onFileChanged during the call.
    if (auto callback = onFileChanged)
        callback(result);
}

} // namespace quillpane
