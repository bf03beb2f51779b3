/*
 * Maps each FileWatchParsingMode case to a fixed text through one table. The text lookups, the
 * case list and the JSON coding are all built on that table, so a new case needs one new row and a
 * larger count.
 */
#include "model/records/FileWatchParsingMode.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Row order sets the order of allFileWatchParsingModes, and the texts must stay distinct.
constexpr enumtext::Table<FileWatchParsingMode, 4> kTable { {
    { FileWatchParsingMode::raw, "raw" },
    { FileWatchParsingMode::jsonPath, "jsonPath" },
    { FileWatchParsingMode::items, "items" },
    { FileWatchParsingMode::markdown, "markdown" },
} };
} // namespace

std::string_view rawValue(FileWatchParsingMode value)
{
    return enumtext::toText(kTable, value);
}

std::optional<FileWatchParsingMode> fileWatchParsingModeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<FileWatchParsingMode> &allFileWatchParsingModes()
{
    static const std::vector<FileWatchParsingMode> cases = enumtext::allCases(kTable);
    return cases;
}

Json toJson(FileWatchParsingMode value)
{
    return Json(rawValue(value));
}

FileWatchParsingMode fileWatchParsingModeFromJson(const Json &value, const std::string &path)
{
    // An unknown string fails with a message that names the type and quotes the text that was
    // read.
    return enumtext::fromJson(kTable, value, path, "FileWatchParsingMode");
}

} // namespace quillpane
