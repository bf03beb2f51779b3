#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// The test of a rule condition. The last four compare HTTP status codes.
enum class ConditionOperator {
    contains,
    notContains,
    equals,
    notEquals,
    startsWith,
    endsWith,
    matchesRegex,
    isEmpty,
    isNotEmpty,
    greaterThan,
    lessThan,
    greaterOrEqual,
    lessOrEqual,
    statusEquals,
    statusNotEquals,
    statusRange,
    statusNotInRange
};

std::string_view rawValue(ConditionOperator value);
// Exact, case-sensitive match; any other text gives nullopt.
std::optional<ConditionOperator> conditionOperatorFromRawValue(std::string_view text);
// All cases in declaration order.
const std::vector<ConditionOperator> &allConditionOperators();

// The label of the rules editor's operator menu (">", "does not contain", ...).
std::string_view displayName(ConditionOperator op);

// JSON: the raw value as a string; any other text, or a non-string, fails the read.
Json toJson(ConditionOperator value);
ConditionOperator conditionOperatorFromJson(const Json &value, const std::string &path = {});

} // namespace quillpane
