#pragma once

#include "agents/LogFileState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillpane {

// A folder of agent logs held open while it is listed: its entries are looked at relative to
// it, so a listing of thousands of logs costs no walk of their whole paths.
class LogFolder
{
public:
    struct Entry
    {
        std::string name;
        // What the entry is, a symbolic link followed.
        bool directory = false;
        bool regular = false;
        // A symbolic link, or a name the listing gave no type for: looked at each time.
        bool looked = false;
        // Left by whoever lists the folder (see LogRecords); kept with a kept listing.
        std::uint32_t tag = UINT32_MAX;
    };

    // None when the folder cannot be opened; `error` then holds the errno.
    static std::optional<LogFolder> open(const std::string &path, int *error = nullptr);
    std::optional<LogFolder> child(const std::string &name) const;

    LogFolder(LogFolder &&other) noexcept;
    LogFolder &operator=(LogFolder &&other) noexcept;
    ~LogFolder();

    // Entries sorted by name, without "." and "..", and without hidden ones unless `hidden`.
    // None when listing fails; `error` then holds the errno.
    std::optional<std::vector<Entry>> entries(bool hidden, int *error = nullptr) const;
    // The identity and size of the regular file `name` in this folder; none otherwise.
    std::optional<LogFileState> examine(const std::string &name) const;
    const std::string &path() const { return m_path; }
    std::string pathOf(std::string_view name) const { return m_path + "/" + std::string(name); }

    // Whether a file name has the logs' extension (".jsonl", written in lower case, after a
    // stem: a bare ".jsonl" is a hidden name without one).
    static bool isLogName(std::string_view name);

private:
    friend class LogListings;
    LogFolder(int fd, std::string path);
    // Looks up what `entry` names now.
    void look(Entry &entry) const;

    int m_fd = -1;
    std::string m_path;
};

// Folder listings kept between scans. A folder whose identity and change times are as at the
// last listing is not read again, provided those times were already a second old then: a
// change within the file system's clock granularity would otherwise leave them the same.
// Symbolic links are looked at each time.
class LogListings
{
public:
    // The entries of `folder` as LogFolder::entries gives them; null when listing fails.
    // Valid until the next call for the same folder or the next sweep.
    std::vector<LogFolder::Entry> *entries(const LogFolder &folder, bool hidden, int *error = nullptr);
    // Forgets the folders not listed since the last sweep.
    void sweep();

private:
    struct Listing
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool hidden = false;
        bool trusted = false;
        bool used = false;
        std::vector<LogFolder::Entry> entries;
    };
    std::unordered_map<std::string, Listing> m_listings;
};

} // namespace quillpane
