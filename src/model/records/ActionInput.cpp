/*
 * Converts one action form field between JSON and ActionInput. id, label and type are required;
 * the rest are read when present and written only when set. Options go through ActionOption, and
 * the type through ActionInputType's text table.
 */
#include "model/records/ActionInput.h"

#include "model/Json.h"
#include "model/records/RecordJson.h"

namespace quillpane {

ActionInput ActionInput::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    ActionInput in;
    in.id = r.requireString("id");
    in.label = r.requireString("label");
    // The type must be one of the five texts in ActionInputType's table, or the read fails at the
    // "type" path.
    in.type = actionInputTypeFromJson(r.require("type"), r.pathOf("type"));
    in.placeholder = r.optionalString("placeholder");
    // Each option may be an object or a bare string; ActionOption::fromJson handles both and
    // receives that element's own path.
    in.options = r.optionalArray<ActionOption>(
        "options", [](const Json &v, const std::string &p) { return ActionOption::fromJson(v, p); });
    in.value = r.optionalString("value");
    in.required = r.optionalBool("required");
    return in;
}

Json toJson(const ActionInput &in)
{
    Json out = Json::object();
    out["id"] = in.id;
    out["label"] = in.label;
    // The type is written as its text, e.g. ActionInputType::textarea becomes "textarea".
    out["type"] = rawValue(in.type);
    json::putIfPresent(out, "placeholder", in.placeholder);
    // Options are always written as full {label, value} objects, even when they were read from
    // bare strings.
    json::putIfPresent(out, "options", in.options, recordjson::writeList<ActionOption>);
    json::putIfPresent(out, "value", in.value);
    json::putIfPresent(out, "required", in.required);
    return out;
}

void to_json(Json &out, const ActionInput &input)
{
    out = toJson(input);
}

void from_json(const Json &in, ActionInput &input)
{
    input = ActionInput::fromJson(in);
}

} // namespace quillpane
