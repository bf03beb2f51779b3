/*
 * Opens file panels through the borrowed FilePicker and turns the chosen path into a FileBookmark.
 * pickFileAsync answers through its completion, while refreshBookmark waits for the panel in a
 * nested event loop. Both build the bookmark with bookmarkFor, which logs a creation error and
 * yields nothing. createBookmark is the throwing variant, with an extra readability check for
 * folders.
 */
#include "engine/FileBookmarkManager.h"

#include "model/ConsoleLog.h"
#include "platform/FilePicker.h"

#include <QEventLoop>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>

namespace quillpane {

namespace {

FilePickerOptions panelOptions(std::string message)
{
    FilePickerOptions options;
    options.message = std::move(message);
    // Every panel uses the same button label; only the message differs between picking and
    // re-picking.
    options.prompt = "Select";
    return options;
}

} // namespace

void FileBookmarkManager::pickFileAsync(std::function<void(std::optional<PickedFile>)> completion)
{
    if (!m_picker) {
        completion(std::nullopt);
        return;
    }
    m_picker->open(panelOptions("Select a file to watch"),
                   [this, completion = std::move(completion)](std::optional<std::string> path) {
                       if (!path) {
                           completion(std::nullopt);
                           return;
                       }
                       auto data = bookmarkFor(*path);
                       if (!data) {
                           completion(std::nullopt);
                           return;
                       }
                       completion(PickedFile { *path, std::move(*data) });
                   });
}

std::optional<std::vector<std::uint8_t>> FileBookmarkManager::refreshBookmark(const std::string &path)
{
    printLine("FileBookmarkManager: refreshBookmark called with path: '" + path + "'");
    const QFileInfo file(QString::fromStdString(path));
    const QString directory = file.path();
    const bool directoryExists = QFileInfo(directory).isDir();
    printLine("FileBookmarkManager: directoryURL: " + directory.toStdString() +
              ", exists: " + (directoryExists ? "true" : "false"));

    // The diagnostic lines above are printed even when no picker is set; only after them does the
    // call give up.
    if (!m_picker)
        return std::nullopt;

    FilePickerOptions options = panelOptions("Re-select the file to restore access");
    // The folder is preset only while it still exists; the file name is preset either way.
    if (directoryExists)
        options.directory = directory.toStdString();
    options.fileName = file.fileName().toStdString();

    // Shared with the completion so a picker that answers late cannot touch a dead frame.
    struct Slot
    {
        bool closed = false;
        std::optional<std::vector<std::uint8_t>> data;
        QEventLoop *loop = nullptr;
    };
    auto slot = std::make_shared<Slot>();
    m_picker->open(options, [this, slot](std::optional<std::string> chosen) {
        if (chosen)
            slot->data = bookmarkFor(*chosen);
        slot->closed = true;
        if (slot->loop)
            slot->loop->quit();
    });
    // A picker that answers inside open() has already set closed, so no loop runs; otherwise the
    // completion quits this loop when the panel closes.
    if (!slot->closed) {
        QEventLoop loop;
        slot->loop = &loop;
        loop.exec();
        // Cleared after exec so a completion arriving later finds no loop to quit.
        slot->loop = nullptr;
    }
    return slot->data;
}

std::vector<std::uint8_t> FileBookmarkManager::createBookmark(const std::string &path)
{
    // A folder is read by listing it: one that cannot be opened would grant nothing.
    if (!path.empty() && QFileInfo(QString::fromStdString(path)).isDir()) {
        DIR *folder = ::opendir(path.c_str());
        if (!folder)
            throw BookmarkCreationError(path + ": " + std::strerror(errno));
        ::closedir(folder);
    }
    return FileBookmark::create(path);
}

std::optional<std::vector<std::uint8_t>> FileBookmarkManager::bookmarkFor(const std::string &path) const
{
    try {
        // Only BookmarkCreationError is turned into a log line and nothing; any other exception
        // reaches the caller.
        return FileBookmark::create(path);
    } catch (const BookmarkCreationError &error) {
        printLine(std::string("FileBookmarkManager: Failed to create bookmark: ") + error.what());
        return std::nullopt;
    }
}

} // namespace quillpane
