/*
 * Maps each ConditionSource case to a fixed text through one table. The text lookups, the case
 * list and the JSON coding are all built on that table, so a new case needs one new row and a
 * larger count.
 */
#include "model/records/ConditionSource.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Row order sets the order of allConditionSources, and the texts must stay distinct because
// fromText returns the first matching row.
constexpr enumtext::Table<ConditionSource, 4> kTable { {
    { ConditionSource::rawResponse, "rawResponse" },
    { ConditionSource::extractedValue, "extractedValue" },
    { ConditionSource::httpStatus, "httpStatus" },
    { ConditionSource::itemValue, "itemValue" },
} };
} // namespace

std::string_view rawValue(ConditionSource value)
{
    return enumtext::toText(kTable, value);
}

std::optional<ConditionSource> conditionSourceFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<ConditionSource> &allConditionSources()
{
    // Built once on the first call and then shared, so callers may keep the returned reference.
    static const std::vector<ConditionSource> cases = enumtext::allCases(kTable);
    return cases;
}

Json toJson(ConditionSource value)
{
    return Json(rawValue(value));
}

ConditionSource conditionSourceFromJson(const Json &value, const std::string &path)
{
    return enumtext::fromJson(kTable, value, path, "ConditionSource");
}

} // namespace quillpane
