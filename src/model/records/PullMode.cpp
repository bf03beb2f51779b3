/*
 * Maps each PullMode case to a fixed text through one table. The text lookups, the case list and
 * the JSON coding are all built on that table.
 */
#include "model/records/PullMode.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Row order sets the order of allPullModes, and the texts must stay distinct because fromText
// returns the first match.
constexpr enumtext::Table<PullMode, 3> kTable { {
    { PullMode::http, "http" },
    { PullMode::file, "file" },
    { PullMode::script, "script" },
} };
} // namespace

std::string_view rawValue(PullMode value)
{
    return enumtext::toText(kTable, value);
}

std::optional<PullMode> pullModeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<PullMode> &allPullModes()
{
    static const std::vector<PullMode> cases = enumtext::allCases(kTable);
    return cases;
}

Json toJson(PullMode value)
{
    return Json(rawValue(value));
}

PullMode pullModeFromJson(const Json &value, const std::string &path)
{
    return enumtext::fromJson(kTable, value, path, "PullMode");
}

} // namespace quillpane
