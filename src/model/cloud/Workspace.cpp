/*
 * Reads and writes one workspace as a JSON object: id and name are required, description is read
 * when present and written only when set, and is_default defaults to false.
 */
#include "model/cloud/Workspace.h"

#include "model/Json.h"

namespace quillpane {

Workspace Workspace::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    Workspace w;
    w.id = r.requireString("id");
    w.name = r.requireString("name");
    w.description = r.optionalString("description");
    w.isDefault = r.optionalBool("is_default").value_or(false);
    return w;
}

Json toJson(const Workspace &w)
{
    Json out = Json::object();
    out["id"] = w.id;
    out["name"] = w.name;
    json::putIfPresent(out, "description", w.description);
    // Written even when false, so the output always carries the key.
    out["is_default"] = w.isDefault;
    return out;
}

} // namespace quillpane
