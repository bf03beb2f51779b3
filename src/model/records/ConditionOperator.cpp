/*
 * Gives each ConditionOperator a stored text and a separate display label. The table drives
 * raw-value lookup, the case list and JSON coding, while displayName is its own switch, so the two
 * can differ. For example, greaterThan is stored as "greaterThan" but shown as ">".
 */
#include "model/records/ConditionOperator.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Seventeen rows, one per operator. A new operator needs a row here and a case in displayName, and
// the row count in the type must change with it.
constexpr enumtext::Table<ConditionOperator, 17> kTable { {
    { ConditionOperator::contains, "contains" },
    { ConditionOperator::notContains, "notContains" },
    { ConditionOperator::equals, "equals" },
    { ConditionOperator::notEquals, "notEquals" },
    { ConditionOperator::startsWith, "startsWith" },
    { ConditionOperator::endsWith, "endsWith" },
    { ConditionOperator::matchesRegex, "matchesRegex" },
    { ConditionOperator::isEmpty, "isEmpty" },
    { ConditionOperator::isNotEmpty, "isNotEmpty" },
    { ConditionOperator::greaterThan, "greaterThan" },
    { ConditionOperator::lessThan, "lessThan" },
    { ConditionOperator::greaterOrEqual, "greaterOrEqual" },
    { ConditionOperator::lessOrEqual, "lessOrEqual" },
    { ConditionOperator::statusEquals, "statusEquals" },
    { ConditionOperator::statusNotEquals, "statusNotEquals" },
    { ConditionOperator::statusRange, "statusRange" },
    { ConditionOperator::statusNotInRange, "statusNotInRange" },
} };
} // namespace

std::string_view rawValue(ConditionOperator value)
{
    return enumtext::toText(kTable, value);
}

std::optional<ConditionOperator> conditionOperatorFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<ConditionOperator> &allConditionOperators()
{
    // Built once on first call; the reference remains valid afterwards.
    static const std::vector<ConditionOperator> cases = enumtext::allCases(kTable);
    return cases;
}

// Labels are not unique: equals and statusEquals both show "equals". The label cannot be mapped
// back to an operator, so use rawValue for anything stored or compared.
std::string_view displayName(ConditionOperator op)
{
    switch (op) {
    case ConditionOperator::contains:
        return "contains";
    case ConditionOperator::notContains:
        return "does not contain";
    case ConditionOperator::equals:
        return "equals";
    case ConditionOperator::notEquals:
        return "does not equal";
    case ConditionOperator::startsWith:
        return "starts with";
    case ConditionOperator::endsWith:
        return "ends with";
    case ConditionOperator::matchesRegex:
        return "matches regex";
    case ConditionOperator::isEmpty:
        return "is empty";
    case ConditionOperator::isNotEmpty:
        return "is not empty";
    case ConditionOperator::greaterThan:
        return ">";
    case ConditionOperator::lessThan:
        return "<";
    case ConditionOperator::greaterOrEqual:
        return ">=";
    case ConditionOperator::lessOrEqual:
        return "<=";
    case ConditionOperator::statusEquals:
        return "equals";
    case ConditionOperator::statusNotEquals:
        return "not equals";
    case ConditionOperator::statusRange:
        return "in range";
    case ConditionOperator::statusNotInRange:
        return "not in range";
    }
    // Reached only for a value outside the listed enumerators, which gets an empty label.
    return {};
}

Json toJson(ConditionOperator value)
{
    return Json(rawValue(value));
}

ConditionOperator conditionOperatorFromJson(const Json &value, const std::string &path)
{
    // Shares kTable with rawValue, so text written by toJson reads back to the same operator.
    return enumtext::fromJson(kTable, value, path, "ConditionOperator");
}

} // namespace quillpane
