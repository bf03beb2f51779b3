/*
 * Maps the two ConditionMode cases to their texts through one table, which drives raw-value
 * lookup, the cached case list and JSON reading and writing.
 */
#include "model/records/ConditionMode.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
constexpr enumtext::Table<ConditionMode, 2> kTable { {
    { ConditionMode::all, "all" },
    { ConditionMode::any, "any" },
} };
} // namespace

std::string_view rawValue(ConditionMode value)
{
    return enumtext::toText(kTable, value);
}

std::optional<ConditionMode> conditionModeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<ConditionMode> &allConditionModes()
{
    // Built once on first use; the returned reference stays valid for the program's life.
    static const std::vector<ConditionMode> cases = enumtext::allCases(kTable);
    return cases;
}

Json toJson(ConditionMode value)
{
    return Json(rawValue(value));
}

ConditionMode conditionModeFromJson(const Json &value, const std::string &path)
{
    // Same table as rawValue, so toJson output reads back to the same case.
    return enumtext::fromJson(kTable, value, path, "ConditionMode");
}

} // namespace quillpane
