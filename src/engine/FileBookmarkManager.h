#pragma once

#include "sources/FileBookmark.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class FilePicker;

// A file the user chose, with the bookmark a file card stores for it.
struct PickedFile
{
    std::string path;
    std::vector<std::uint8_t> bookmarkData;

    bool operator==(const PickedFile &) const = default;
};

// The one place that asks the user for a watched file and makes the file's bookmark
// (FileBookmark) from the answer. The dialogs go through a FilePicker; without one they
// behave as cancelled. Lives on the main thread.
class FileBookmarkManager
{
public:
    // `picker` is borrowed (nullptr: every panel behaves as cancelled).
    explicit FileBookmarkManager(FilePicker *picker = nullptr)
        : m_picker(picker)
    {
    }

    // Replaces the panel implementation (not owned; nullptr removes it).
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

    // The bookmark of a file or folder the user chose. Throws BookmarkCreationError when it is
    // missing, or is a folder whose entries cannot be read.
    static std::vector<std::uint8_t> createBookmark(const std::string &path);

private:
    std::optional<std::vector<std::uint8_t>> bookmarkFor(const std::string &path) const;

    FilePicker *m_picker = nullptr;
};

} // namespace quillpane
