/*
 * Converts one select or radio choice between JSON and ActionOption. It accepts two input shapes
 * but always writes the object shape.
 */
#include "model/records/ActionOption.h"

#include "model/Json.h"

namespace quillpane {

ActionOption ActionOption::fromJson(const Json &value, const std::string &path)
{
    // A bare string such as "High" becomes label "High" and value "High".
    if (value.is_string()) {
        auto text = value.get<std::string>();
        return ActionOption { text, text };
    }
    // Anything other than a string must be an object that carries both label and value.
    json::ObjectReader r(value, path);
    ActionOption o;
    o.label = r.requireString("label");
    o.value = r.requireString("value");
    return o;
}

Json toJson(const ActionOption &o)
{
    Json out = Json::object();
    out["label"] = o.label;
    out["value"] = o.value;
    return out;
}

void to_json(Json &out, const ActionOption &option)
{
    out = toJson(option);
}

void from_json(const Json &in, ActionOption &option)
{
    option = ActionOption::fromJson(in);
}

} // namespace quillpane
