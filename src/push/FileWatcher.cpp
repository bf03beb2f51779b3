/*
 * Turns a folder of JSON files into pushes. start creates the folder and arms a QFileSystemWatcher
 * and a poll timer, both of which call scan. scan runs scanFolder on the WorkerChannel with a copy
 * of the last stamps; applyScan, back on the owning thread, stores the new stamps and hands each
 * push to the handler in name order. m_scanning and m_rescan allow only one scan in flight and
 * fold triggers that arrive meanwhile into one more scan. A file's bytes become a push as a full
 * push record, else an object with items, else an object with value.
 */
#include "push/FileWatcher.h"

#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/PushItem.h"
#include "model/records/PushResponse.h"
#include "model/records/PushText.h"
#include "platform/RunLater.h"
#include "sources/WorkerChannel.h"

#include <QFileSystemWatcher>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

namespace {
bool endsWith(const std::string &s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "cpu.json" -> "cpu"; a name whose only dot leads it has no extension.
std::string baseNameOf(const std::string &name)
{
    // For example, "a.b.json" gives "a.b", while ".json" stays ".json" because its only dot leads.
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool later(const timespec &a, const timespec &b)
{
    // Seconds are compared first; nanoseconds decide only when the seconds are equal.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool same(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads an open regular file to its end; false past `limit` bytes (it may grow meanwhile).
bool readAll(int fd, std::string &out, std::size_t limit)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A zero-byte read is end of file.
        if (n == 0)
            return true;
        if (n < 0) {
            // A read interrupted by a signal is retried; any other error fails the whole read.
            if (errno == EINTR)
                continue;
            return false;
        }
        // Checked before appending, so out never passes limit, even for a file that grew after its
        // size was checked.
        if (out.size() + static_cast<std::size_t>(n) > limit)
            return false;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}
} // namespace

FileWatcher::FileWatcher(std::string directory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
{
    // The folder is listed and its files read on a worker; pushes are handed on here.
    connect(&m_pollTimer, &QTimer::timeout, this, &FileWatcher::scan);
}

FileWatcher::~FileWatcher()
{
    stop();
}

bool FileWatcher::createDirectory(const std::string &path, std::string *error)
{
    // Builds the error text from the failing folder and the errno code, and returns false so each
    // failure is a single return.
    auto fail = [&](const std::string &folder, int code) {
        if (error)
            *error = "Could not create folder " + folder + ": " + std::strerror(code);
        return false;
    };
    if (path.empty())
        return fail(path, ENOENT);
    // Each missing component from the root down, so every folder made here is private.
    std::size_t pos = 0;
    for (;;) {
        // Searching from pos + 1 skips a leading slash. For "/a/b" the loop checks "/a", then the
        // whole path once find returns npos.
        pos = path.find('/', pos + 1);
        const std::string prefix = path.substr(0, pos);
        if (!prefix.empty()) {
            struct stat st
            {
            };
            if (::stat(prefix.c_str(), &st) != 0) {
                // Only a missing component is created; any other stat error ends the walk.
                if (errno != ENOENT)
                    return fail(prefix, errno);
                // EEXIST is accepted because the folder may appear between the stat and the mkdir.
                if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
                    return fail(prefix, errno);
            } else if (!S_ISDIR(st.st_mode)) {
                return fail(prefix, ENOTDIR);
            }
        }
        if (pos == std::string::npos)
            return true;
    }
}

bool FileWatcher::start(std::string *error)
{
    // A second start while running reports success and changes nothing.
    if (m_isRunning)
        return true;
    if (!createDirectory(m_directory, error))
        return false;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // On failure the watcher is dropped and m_isRunning stays false, so scan stays inert.
    if (!m_watcher->addPath(QString::fromStdString(m_directory))) {
        m_watcher.reset();
        if (error)
            *error = "Failed to open directory";
        return false;
    }
    // Entries created, deleted or renamed; rewrites in place are caught by the poll.
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &FileWatcher::scan);
    m_isRunning = true;
    // The worker is made only after the watcher succeeds; scan needs both m_isRunning and
    // m_worker, so it does nothing until start has fully succeeded.
    m_worker = std::make_unique<WorkerChannel>(this);
    // The first scan pushes, and a push waits for its handler: never inside start().
    runLater(this, [this] { scan(); });
    m_pollTimer.start(m_pollInterval);
    return true;
}

void FileWatcher::stop()
{
    // stop can run more than once, and the destructor calls it too.
    m_watcher.reset();
    m_pollTimer.stop();
    m_worker.reset(); // a scan still running is dropped with its pushes
    // Clearing m_scanning here lets the next start scan at once, even though the dropped scan
    // never calls applyScan.
    m_scanning = false;
    m_rescan = false;
    m_isRunning = false;
}

void FileWatcher::scan()
{
    // Folder events and timer ticks that arrive after stop do nothing.
    if (!m_isRunning || !m_worker)
        return;
    if (m_scanning) {
        m_rescan = true; // scan again once this one is done, never two at once
        return;
    }
    m_scanning = true;
    m_rescan = false;
    // The worker compares against the stamps as they stood when this scan began; applyScan
    // replaces them only when the scan ends.
    m_worker->run<ScanOutcome>([directory = m_directory, known = m_lastModifiedTimes] {
        return scanFolder(directory, known);
    },
                               [this](ScanOutcome outcome) { applyScan(std::move(outcome)); });
}

void FileWatcher::applyScan(ScanOutcome outcome)
{
    // The new stamps replace the old wholesale, so a deleted file is forgotten and is pushed again
    // if it reappears.
    m_lastModifiedTimes = std::move(outcome.stamps);
    for (const auto &[baseName, push] : outcome.pushes) {
        // A handler may let the loop run (and stop the watcher meanwhile).
        if (!m_isRunning || !m_onDataReceived)
            break;
        const PushResponse response = m_onDataReceived(push);
        // A failed push is only logged. Its stamp is already stored, so it is not retried until
        // the file changes.
        if (response.status != "ok")
            printLine("FileWatcher: Push failed for " + baseName + ": " +
                      response.message.value_or("Unknown error"));
    }
    // If a handler stopped the watcher, the flags are left as stop set them.
    if (!m_isRunning)
        return;
    // m_scanning clears only after every push has been handed on, so a trigger during a handler
    // becomes m_rescan and one more scan.
    m_scanning = false;
    if (m_rescan)
        scan();
}

FileWatcher::ScanOutcome FileWatcher::scanFolder(const std::string &directory,
                                                 const std::map<std::string, Stamp> &known)
{
    ScanOutcome outcome;
    DIR *dir = ::opendir(directory.c_str());
    if (!dir) {
        // An unreadable folder keeps the old stamps, so files are not all taken as new once it can
        // be read again.
        outcome.stamps = known;
        return outcome;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (endsWith(name, ".json"))
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    // Sorting makes the pushes of one scan go out in file-name order.
    std::sort(names.begin(), names.end());

    for (const auto &name : names) {
        const std::string path = directory + "/" + name;
        struct stat st
        {
        };
        // lstat stamps a symlink itself rather than its target. An entry gone since the listing is
        // skipped and left out of the stamps.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        const Stamp stamp { st.st_mtim, st.st_ino, st.st_size };
        outcome.stamps[name] = stamp;
        const auto old = known.find(name);
        if (old != known.end()) {
            // A later mtime is a change, and so is an equal mtime with a different inode or size.
            // An mtime that went backwards is never taken as a change, whatever the inode or size.
            const bool changed = later(stamp.modified, old->second.modified) ||
                (same(stamp.modified, old->second.modified) &&
                 (stamp.inode != old->second.inode || stamp.size != old->second.size));
            if (!changed)
                continue;
        }
        // Stamped before reading: a file that fails is not retried until it changes. One that
        // is read is stamped as it was read, so a write that was finishing meanwhile is not
        // taken for a second change.
        if (auto push = readFile(name, path, outcome.stamps[name]))
            outcome.pushes.emplace_back(baseNameOf(name), std::move(*push));
    }
    return outcome;
}

std::optional<PushData> FileWatcher::readFile(const std::string &name, const std::string &path, Stamp &taken)
{
    // No link is followed, and opening never waits (a FIFO would block a plain open).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW makes open fail with ELOOP on a symlink; ENOENT means the file went away
        // after it was listed.
        if (errno == ELOOP)
            printLine("FileWatcher: Skipping symlink " + name + " for security");
        else if (errno == ENOENT)
            printLine("FileWatcher: Could not verify file type for " + name + ", skipping");
        else
            printLine("FileWatcher: Failed to read " + name);
        return std::nullopt;
    }
    struct stat st
    {
    };
    // fstat on the descriptor checks the file that was actually opened, which may differ from what
    // lstat saw at that path.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        printLine("FileWatcher: Could not verify file type for " + name + ", skipping");
        return std::nullopt;
    }
    // The size check before reading applies only to regular files; readAll enforces the same limit
    // if the file grows during the read.
    if (S_ISREG(st.st_mode) && st.st_size > static_cast<off_t>(kMaxFileSize)) {
        ::close(fd);
        printLine("FileWatcher: Skipping " + name + ": larger than 16 MiB");
        return std::nullopt;
    }
    std::string bytes;
    // Anything but a regular file, such as a FIFO or a folder, counts as a failed read.
    const bool read = S_ISREG(st.st_mode) && readAll(fd, bytes, kMaxFileSize);
    // If this second fstat fails, the stamp from the earlier lstat stays in place.
    if (read && ::fstat(fd, &st) == 0)
        taken = Stamp { st.st_mtim, st.st_ino, st.st_size };
    ::close(fd);
    if (!read) {
        printLine("FileWatcher: Failed to read " + name);
        return std::nullopt;
    }
    return pushFromFile(bytes, name, baseNameOf(name));
}

std::optional<PushData> FileWatcher::pushFromFile(const std::string &bytes, const std::string &name,
                                                  const std::string &baseName)
{
    std::optional<PushText> read;
    try {
        // A parse failure is logged with its message and the file is dropped, without trying the
        // looser forms.
        read = PushText::read(bytes);
    } catch (const std::exception &e) {
        printLine("FileWatcher: Failed to parse " + name + ": " + e.what());
        return std::nullopt;
    }
    const Json &root = read->json();

    // A push record, as an HTTP push body; only the display fields are taken.
    try {
        // The full push record is tried first; if decoding throws, the looser forms below are
        // tried on the same JSON.
        const PushData decoded = PushData::fromJson(root);
        PushData push;
        // A record that names no card takes the file's base name, so "cpu.json" feeds card "cpu".
        push.card = decoded.card.empty() ? baseName : decoded.card;
        push.items = decoded.items;
        push.value = decoded.value;
        push.title = decoded.title;
        push.type = decoded.type;
        push.format = decoded.format;
        push.columns = decoded.columns;
        return push;
    } catch (const std::exception &) {
    }

    // Otherwise the looser forms: an object with "items", or with "value".
    if (!root.is_object()) {
        printLine("FileWatcher: Invalid JSON structure in " + name);
        return std::nullopt;
    }
    const auto items = root.find("items");
    // Every element of items must be an object; otherwise the file falls through to the value
    // form.
    const bool itemObjects = items != root.end() && items->is_array() &&
        std::all_of(items->begin(), items->end(), [](const Json &item) { return item.is_object(); });
    if (itemObjects) {
        PushData push;
        push.card = baseName;
        try {
            std::vector<PushItem> list;
            for (std::size_t i = 0; i < items->size(); ++i)
                list.push_back(PushItem::fromJson((*items)[i], json::indexPath("items", i)));
            push.items = std::move(list);
        } catch (const DecodeError &e) {
            printLine("FileWatcher: Failed to parse " + name + ": " + read->inText(e).what());
            return std::nullopt;
        } catch (const std::exception &e) {
            printLine("FileWatcher: Failed to parse " + name + ": " + e.what());
            return std::nullopt;
        }
        // columns is taken only when it is an integer that fits int64; any other value is ignored.
        if (const auto columns = root.find("columns"); columns != root.end() && json::isInt64(*columns))
            push.columns = json::toInt64(*columns);
        return push;
    }
    if (const auto value = root.find("value"); value != root.end()) {
        PushData push;
        push.card = baseName;
        // The value is kept as any JSON; title, type and format are taken only when they are
        // strings and are left empty otherwise.
        push.value = AnyCodable::fromJson(*value);
        auto text = [&root](const char *key) -> std::optional<std::string> {
            const auto it = root.find(key);
            if (it != root.end() && it->is_string())
                return it->get<std::string>();
            return std::nullopt;
        };
        push.title = text("title");
        push.type = text("type");
        push.format = text("format");
        return push;
    }
    // An object with neither usable items nor a value is rejected.
    printLine("FileWatcher: Unrecognized format in " + name);
    return std::nullopt;
}

} // namespace quillpane
