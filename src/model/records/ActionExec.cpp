/*
 * Converts an action's execution spec between JSON and ActionExec. Only "type" is required; every
 * other field is read when present and written only when set. to_json and from_json let the JSON
 * library convert ActionExec values directly by delegating to fromJson and toJson.
 */
#include "model/records/ActionExec.h"

#include "model/Json.h"

namespace quillpane {

ActionExec ActionExec::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    ActionExec e;
    e.type = r.requireString("type");
    e.url = r.optionalString("url");
    e.method = r.optionalString("method");
    // Each header value must be a string; a non-string fails the read with a path that names that
    // header's key.
    if (auto headers = r.optionalObject("headers")) {
        std::map<std::string, std::string> map;
        const Json &object = headers->object();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert_or_assign(it.key(), json::asString(it.value(), headers->pathOf(it.key())));
        e.headers = std::move(map);
    }
    // The body is kept as a free-form value of any JSON type, nested containers included.
    if (const Json *body = r.find("body"))
        e.body = AnyCodable::fromJson(*body);
    e.path = r.optionalString("path");
    e.args = r.optionalArray<std::string>("args", json::asString);
    return e;
}

Json toJson(const ActionExec &e)
{
    Json out = Json::object();
    out["type"] = e.type;
    json::putIfPresent(out, "url", e.url);
    json::putIfPresent(out, "method", e.method);
    json::putIfPresent(out, "headers", e.headers);
    json::putIfPresent(out, "body", e.body, json::viaToJson);
    json::putIfPresent(out, "path", e.path);
    json::putIfPresent(out, "args", e.args);
    return out;
}

void to_json(Json &out, const ActionExec &exec)
{
    out = toJson(exec);
}

void from_json(const Json &in, ActionExec &exec)
{
    // No path is given, so errors raised through this route carry the default empty path.
    exec = ActionExec::fromJson(in);
}

} // namespace quillpane
