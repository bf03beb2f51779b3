#pragma once

#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "model/records/ConditionOperator.h"
#include "model/records/ConditionSource.h"

#include <string>

namespace quillpane {

// One test of a display rule. `op` is coded under "op"; the identifier is required on
// reading and never generated.
struct SingleCondition
{
    Uuid id;
    ConditionSource source = ConditionSource::extractedValue;
    ConditionOperator op = ConditionOperator::contains;
    std::string value; // operand text; its reading depends on the operator
    bool caseSensitive = false;

    static SingleCondition fromJson(const Json &value, const std::string &path = {});

    bool operator==(const SingleCondition &) const = default;
};

Json toJson(const SingleCondition &condition);

} // namespace quillpane
