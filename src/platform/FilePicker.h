#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// What an open panel for one file (or one folder) shows.
struct FilePickerOptions
{
    std::string message;
    std::string prompt; // the confirm button's label
    std::optional<std::string> directory; // the folder the panel starts in; its default when absent
    std::optional<std::string> fileName; // preset in the name field
    bool foldersOnly = false; // choose one folder instead of one file
    bool showsHidden = false; // list hidden files and folders too
    // The kinds of file offered, as name filters such as "JSON (*.json)"; empty: any file.
    std::vector<std::string> nameFilters;
};

// The open panel for choosing one existing file (or, when asked, one folder), behind an interface so the
// engine needs no widgets and tests can answer for the user. The widget implementation lives
// with the UI and is installed at start-up.
class FilePicker
{
public:
    virtual ~FilePicker() = default;

    // Shows the panel without blocking and calls `done` exactly once on the main thread when
    // it closes: the chosen file's (or folder's) absolute path, or nullopt when the user cancelled.
    virtual void open(const FilePickerOptions &options,
                      std::function<void(std::optional<std::string>)> done) = 0;
};

} // namespace quillpane
