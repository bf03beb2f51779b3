#include "engine/FileBookmarkManager.h"

#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "platform/FilePicker.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

namespace {

FilePickerOptions panelOptions(std::string message)
{
    FilePickerOptions options;
    options.message = std::move(message);
    options.prompt = "Select";
    return options;
}

} // namespace

FileBookmarkManager &FileBookmarkManager::shared()
{
    static FileBookmarkManager *instance = new FileBookmarkManager;
    return *instance;
}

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

    if (!m_picker)
        return std::nullopt;

    FilePickerOptions options = panelOptions("Re-select the file to restore access");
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
    if (!slot->closed) {
        QEventLoop loop;
        slot->loop = &loop;
        loop.exec();
        slot->loop = nullptr;
    }
    return slot->data;
}

std::optional<std::vector<std::uint8_t>> FileBookmarkManager::bookmarkFor(const std::string &path) const
{
    try {
        return createBookmark(path);
    } catch (const BookmarkCreationError &error) {
        printLine(std::string("FileBookmarkManager: Failed to create bookmark: ") + error.what());
        return std::nullopt;
    }
}

std::vector<std::uint8_t> FileBookmarkManager::createBookmark(const std::string &path)
{
    if (path.empty())
        throw BookmarkCreationError("empty path");
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    struct stat info
    {
    };
    if (::stat(absolute.c_str(), &info) != 0)
        throw BookmarkCreationError(absolute + ": " + std::strerror(errno));

    Json record = Json::object();
    record["version"] = kBookmarkVersion;
    record["path"] = absolute;
    record["device"] = static_cast<std::uint64_t>(info.st_dev);
    record["inode"] = static_cast<std::uint64_t>(info.st_ino);
    const std::string text = json::dump(record);
    return { text.begin(), text.end() };
}

ResolvedBookmark FileBookmarkManager::resolveBookmark(const std::vector<std::uint8_t> &data)
{
    const std::string text(data.begin(), data.end());
    try {
        const Json record = json::parse(text);
        json::requireObject(record, {});
        const json::ObjectReader reader(record);
        const std::int64_t version = reader.requireInt64("version");
        if (version != kBookmarkVersion)
            throw BookmarkResolutionError("unsupported bookmark version " + std::to_string(version));
        std::string path = reader.requireString("path");
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            throw BookmarkResolutionError("bookmark path is not absolute");
        return { std::move(path), false };
    } catch (const DecodeError &error) {
        throw BookmarkResolutionError(std::string("invalid bookmark data: ") + error.what());
    }
}

bool FileBookmarkManager::startAccessing(const std::string &path)
{
    if (::access(path.c_str(), F_OK) != 0)
        return true;
    return ::access(path.c_str(), R_OK) == 0;
}

void FileBookmarkManager::stopAccessing(const std::string &)
{
    // Nothing is held: access is a plain permission check.
}

} // namespace quillpane
