/*
 * Stores a file reference as JSON text holding its absolute path, together with the device and
 * inode seen when the reference was made. Resolving reads back only the path. Access is a plain
 * permission test, so stopAccessing has nothing to release.
 */
#include "sources/FileBookmark.h"

#include "model/Json.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

std::vector<std::uint8_t> FileBookmark::create(const std::string &path)
{
    if (path.empty())
        throw BookmarkCreationError("empty path");
    // A relative path is made absolute against the current directory, so the stored path does not
    // depend on where it is later resolved.
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    struct stat info
    {
    };
    // stat fails for a missing or unreachable file, so a bookmark can only be made for something
    // that exists when it is created.
    if (::stat(absolute.c_str(), &info) != 0)
        throw BookmarkCreationError(absolute + ": " + std::strerror(errno));

    Json record = Json::object();
    record["version"] = kVersion;
    record["path"] = absolute;
    record["device"] = static_cast<std::uint64_t>(info.st_dev);
    record["inode"] = static_cast<std::uint64_t>(info.st_ino);
    const std::string text = json::dump(record);
    return { text.begin(), text.end() };
}

ResolvedBookmark FileBookmark::resolve(const std::vector<std::uint8_t> &data)
{
    const std::string text(data.begin(), data.end());
    try {
        const Json record = json::parse(text);
        json::requireObject(record, {});
        const json::ObjectReader reader(record);
        // A record of any other version is refused rather than read.
        const std::int64_t version = reader.requireInt64("version");
        if (version != kVersion)
            throw BookmarkResolutionError("unsupported bookmark version " + std::to_string(version));
        std::string path = reader.requireString("path");
        // The path must begin with '/' and contain no NUL byte, so it can be passed whole to C
        // calls.
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            throw BookmarkResolutionError("bookmark path is not absolute");
        return { std::move(path), false };
    } catch (const DecodeError &error) {
        throw BookmarkResolutionError(std::string("invalid bookmark data: ") + error.what());
    }
}

bool FileBookmark::startAccessing(const std::string &path)
{
    // A path that does not exist yields true, leaving the missing file for its reader to report.
    // An existing path needs read permission.
    if (::access(path.c_str(), F_OK) != 0)
        return true;
    return ::access(path.c_str(), R_OK) == 0;
}

void FileBookmark::stopAccessing(const std::string &)
{
    // Nothing is held: access is a plain permission check.
}

} // namespace quillpane
