#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillpane {

// A bookmark could not be created for a file (it does not exist or cannot be examined).
class BookmarkCreationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Bookmark data that is not a bookmark of ours.
class BookmarkResolutionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ResolvedBookmark
{
    std::string path;
    bool isStale = false;

    bool operator==(const ResolvedBookmark &) const = default;
};

// The bookmark a file card stores for its file, and the access to the file it grants.
//
// There is no sandbox here, so a bookmark is our own small versioned record: JSON
// {"version":1,"path":…,"device":…,"inode":…}. It resolves to its stored path; device and
// inode are kept for information only and never make a bookmark stale, because editors that
// save by renaming give the file a new inode on every save. Whether the file exists and can be
// read is checked when it is used (the watcher reports a missing file as not found and an
// unreadable one as access denied). Keeps no state; may be used from any thread.
class FileBookmark
{
public:
    static constexpr int kVersion = 1;

    // Bookmark data for the file at `path` (made absolute). Throws BookmarkCreationError when
    // the file cannot be examined.
    static std::vector<std::uint8_t> create(const std::string &path);
    // The stored path. Throws BookmarkResolutionError for data that is not a bookmark of a
    // version we read.
    static ResolvedBookmark resolve(const std::vector<std::uint8_t> &data);
    // Access is refused only for a file that exists and cannot be read; a missing file is left
    // for the caller to report as not found.
    static bool startAccessing(const std::string &path);
    static void stopAccessing(const std::string &path);
};

} // namespace quillpane
