/*
 * Codes one rule condition as a JSON object of five keys, every one required on reading. The id,
 * source and operator go through their own decoders with their key's path, so a fault names that
 * key.
 */
#include "model/records/SingleCondition.h"

#include "model/records/RecordJson.h"

namespace quillpane {

SingleCondition SingleCondition::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    SingleCondition c;
    c.id = recordjson::readUuid(r.require("id"), r.pathOf("id"));
    c.source = conditionSourceFromJson(r.require("source"), r.pathOf("source"));
    c.value = r.requireString("value");
    c.caseSensitive = r.requireBool("caseSensitive");
    c.op = conditionOperatorFromJson(r.require("op"), r.pathOf("op"));
    return c;
}

Json toJson(const SingleCondition &c)
{
    Json out = Json::object();
    // Written upper-case by writeUuid; readUuid accepts either case, so a lower-case id that is
    // read comes back out upper-case.
    out["id"] = recordjson::writeUuid(c.id);
    out["source"] = toJson(c.source);
    out["value"] = c.value;
    out["caseSensitive"] = c.caseSensitive;
    out["op"] = toJson(c.op);
    return out;
}

} // namespace quillpane
