/*
 * Keeps log folders open as directory descriptors, so entries are opened, listed and examined
 * relative to them with openat, fdopendir and fstatat. LogListings caches each folder's sorted
 * entries by path and reuses them while the folder's device, inode, modification and change times
 * stay as recorded, re-examining only links and untyped names. Its sweep is a mark-and-sweep over
 * those cached listings.
 */
#include "agents/LogFolder.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quillpane {

LogFolder::LogFolder(int fd, std::string path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

// other is left at -1 so that its destructor closes nothing.
LogFolder::LogFolder(LogFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
{
}

LogFolder &LogFolder::operator=(LogFolder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

LogFolder::~LogFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<LogFolder> LogFolder::open(const std::string &path, int *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return LogFolder(fd, path);
}

std::optional<LogFolder> LogFolder::child(const std::string &name) const
{
    const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return LogFolder(fd, pathOf(name));
}

std::optional<std::vector<LogFolder::Entry>> LogFolder::entries(bool hidden, int *error) const
{
    // The listing reads through its own descriptor: the folder's stays for looking at entries.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the DIR owns fd and closedir closes it; only on failure is fd closed here by
    // hand.
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (error)
            *error = errno;
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    std::vector<Entry> out;
    // readdir gives null both at the end and on error, and only errno tells them apart, so errno
    // is cleared before each call.
    errno = 0;
    while (const dirent *item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == ".." || (!hidden && name.starts_with('.')))
            continue;
        Entry entry;
        entry.name = name;
        entry.directory = item->d_type == DT_DIR;
        entry.regular = item->d_type == DT_REG;
        // Only links and untyped names cost an fstatat; every other type comes with the listing
        // itself.
        entry.looked = item->d_type == DT_LNK || item->d_type == DT_UNKNOWN;
        if (entry.looked)
            look(entry);
        out.push_back(std::move(entry));
        errno = 0;
    }
    const int failure = errno;
    ::closedir(dir);
    if (failure != 0) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return out;
}

// fstatat follows links, so a dangling link or a vanished name leaves both flags false.
void LogFolder::look(Entry &entry) const
{
    struct stat info {};
    const bool found = ::fstatat(m_fd, entry.name.c_str(), &info, 0) == 0;
    entry.directory = found && S_ISDIR(info.st_mode);
    entry.regular = found && S_ISREG(info.st_mode);
}

std::optional<LogFileState> LogFolder::examine(const std::string &name) const
{
    return LogFileState::examineAt(m_fd, name.c_str());
}

bool LogFolder::isLogName(std::string_view name)
{
    // "a.jsonl" passes and ".jsonl" does not; the match is case-sensitive.
    return name.size() > 6 && name.ends_with(".jsonl");
}

std::vector<LogFolder::Entry> *LogListings::entries(const LogFolder &folder, bool hidden, int *error)
{
    struct stat info {};
    // The folder is examined before it is listed, so a change during the listing moves its times
    // past those recorded and the next call lists it again.
    if (::fstat(folder.m_fd, &info) != 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    const auto nanoseconds = [](const timespec &t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    Listing &listing = m_listings[folder.path()];
    listing.used = true;
    if (listing.trusted && listing.hidden == hidden && listing.device == static_cast<std::uint64_t>(info.st_dev) &&
        listing.inode == static_cast<std::uint64_t>(info.st_ino) && listing.modifiedNs == nanoseconds(info.st_mtim) &&
        listing.changedNs == nanoseconds(info.st_ctim)) {
        // A reused listing keeps each entry's tag; only links and untyped names are looked at
        // again.
        for (LogFolder::Entry &entry : listing.entries)
            if (entry.looked)
                folder.look(entry);
        return &listing.entries;
    }
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::optional<std::vector<LogFolder::Entry>> entries = folder.entries(hidden, error);
    listing.device = static_cast<std::uint64_t>(info.st_dev);
    listing.inode = static_cast<std::uint64_t>(info.st_ino);
    listing.modifiedNs = nanoseconds(info.st_mtim);
    listing.changedNs = nanoseconds(info.st_ctim);
    listing.hidden = hidden;
    const std::int64_t oldEnough = nanoseconds(now) - 1'000'000'000;
    // Trusted only when both times lie over a second before the listing began: with the clock at
    // 100.5 s, a folder modified at 99.8 s is listed again next time.
    listing.trusted = entries && listing.modifiedNs < oldEnough && listing.changedNs < oldEnough;
    listing.entries = entries ? std::move(*entries) : std::vector<LogFolder::Entry> {};
    // A failed listing stores no entries and is never trusted.
    return entries ? &listing.entries : nullptr;
}

void LogListings::sweep()
{
    // Listed folders have used cleared for the next round; the others are erased.
    for (auto it = m_listings.begin(); it != m_listings.end();) {
        if (!it->second.used) {
            it = m_listings.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace quillpane
