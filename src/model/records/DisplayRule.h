#pragma once

#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "model/records/ConditionMode.h"
#include "model/records/RuleAction.h"
#include "model/records/SingleCondition.h"

#include <string>
#include <vector>

namespace quillpane {

// Restyles a displayed value when its conditions hold; in a list, the first enabled rule
// whose conditions hold decides. Every key is required on reading.
struct DisplayRule
{
    Uuid id;
    std::vector<SingleCondition> conditions;
    ConditionMode conditionMode = ConditionMode::all;
    RuleAction action;
    bool enabled = true;

    static DisplayRule fromJson(const Json &value, const std::string &path = {});
    // A JSON array of rules; any failing rule fails the list.
    static std::vector<DisplayRule> listFromJson(const Json &array, const std::string &path = {});

    bool operator==(const DisplayRule &) const = default;
};

Json toJson(const DisplayRule &rule);
Json toJson(const std::vector<DisplayRule> &rules);

} // namespace quillpane
