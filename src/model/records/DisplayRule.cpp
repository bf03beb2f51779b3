/*
 * Reads and writes display rules as JSON objects whose five keys are all written on output and all
 * required on input. Conditions and the action go through their own coders, and a rule list is a
 * plain array of rule objects.
 */
#include "model/records/DisplayRule.h"

#include "model/records/RecordJson.h"

namespace quillpane {

DisplayRule DisplayRule::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    DisplayRule rule;
    rule.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    // Each element is read with SingleCondition's reader, so a malformed condition fails the read
    // of the rule that holds it.
    rule.conditions = r.requireArray<SingleCondition>("conditions", recordjson::reader<SingleCondition>());
    // Each nested read gets its key's path, so an invalid mode or action is reported where it sits
    // in the document.
    rule.conditionMode = conditionModeFromJson(r.require("conditionMode"), r.pathOf("conditionMode"));
    rule.action = RuleAction::fromJson(r.require("action"), r.pathOf("action"));
    rule.enabled = r.requireBool("enabled");
    return rule;
}

std::vector<DisplayRule> DisplayRule::listFromJson(const Json &array, const std::string &path)
{
    return json::ObjectReader::readArray<DisplayRule>(array, path, recordjson::reader<DisplayRule>());
}

Json toJson(const DisplayRule &rule)
{
    Json out = Json::object();
    out["id"] = recordjson::writeUuid(rule.id);
    out["conditions"] = recordjson::writeList(rule.conditions);
    out["conditionMode"] = toJson(rule.conditionMode);
    out["action"] = toJson(rule.action);
    // Written even when true, so the reader's requireBool always finds it after a round trip.
    out["enabled"] = rule.enabled;
    return out;
}

Json toJson(const std::vector<DisplayRule> &rules)
{
    return recordjson::writeList(rules);
}

} // namespace quillpane
