#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillpane {

class FilePicker;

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

// A file the user chose, with the bookmark a file card stores for it.
struct PickedFile
{
    std::string path;
    std::vector<std::uint8_t> bookmarkData;

    bool operator==(const PickedFile &) const = default;
};

struct ResolvedBookmark
{
    std::string path;
    bool isStale = false;

    bool operator==(const ResolvedBookmark &) const = default;
};

// The one place that asks the user for a watched file and that creates, resolves and
// releases file bookmarks.
//
// There is no sandbox here, so a bookmark is our own small versioned record: JSON
// {"version":1,"path":…,"device":…,"inode":…}. It resolves to its stored path; device and
// inode are kept for information only and never make a bookmark stale, because editors that
// save by renaming give the file a new inode on every save. Whether the file exists and can be
// read is checked when it is used (the watcher reports a missing file as not found and an
// unreadable one as access denied).
//
// The dialogs go through a FilePicker; until one is installed they behave as cancelled.
// Lives on the main thread; the bookmark operations are static, keep no state and may be
// called from any thread.
class FileBookmarkManager
{
public:
    static constexpr int kBookmarkVersion = 1;

    static FileBookmarkManager &shared();

    // Installs the panel implementation (not owned; nullptr removes it).
    void setFilePicker(FilePicker *picker) { m_picker = picker; }
    FilePicker *filePicker() const { return m_picker; }

    // Asks the user for a file for a file card. `completion` is called once, on the main
    // thread, when the panel closes (at once when there is no picker): the path and its
    // bookmark, or nothing when nothing was chosen or the bookmark could not be made.
    void pickFileAsync(std::function<void(std::optional<PickedFile>)> completion);

    // Asks the user to choose the file again, starting in the folder of `path` with its file
    // name preset. Returns when the panel has closed, serving events meanwhile (main thread
    // only). The new bookmark, or nothing when cancelled; the chosen file may differ from the
    // old one, and the caller keeps its stored path.
    std::optional<std::vector<std::uint8_t>> refreshBookmark(const std::string &path);

    // Bookmark data for the file at `path` (made absolute). Throws BookmarkCreationError when
    // the file cannot be examined.
    static std::vector<std::uint8_t> createBookmark(const std::string &path);
    // The stored path. Throws BookmarkResolutionError for data that is not a bookmark of a
    // version we read.
    static ResolvedBookmark resolveBookmark(const std::vector<std::uint8_t> &data);
    // Access is refused only for a file that exists and cannot be read; a missing file is left
    // for the caller to report as not found.
    static bool startAccessing(const std::string &path);
    static void stopAccessing(const std::string &path);

private:
    std::optional<std::vector<std::uint8_t>> bookmarkFor(const std::string &path) const;

    FilePicker *m_picker = nullptr;
};

} // namespace quillpane
