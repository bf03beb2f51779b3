/*
 * Reads an action's auth settings from JSON, including any basic or bearer secrets a stored record
 * still holds, but writes back only the auth type.
 */
#include "model/records/ActionAuthConfig.h"

#include "model/records/RecordJson.h"

namespace quillpane {

ActionAuthConfig ActionAuthConfig::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    ActionAuthConfig c;
    // authType is required, and its text must match one of AuthType's raw values; a missing key or
    // unknown text fails the read at that key's path.
    c.authType = authTypeFromJson(r.require("authType"), r.pathOf("authType"));
    c.basicUsername = r.optionalString("basicUsername");
    c.basicPassword = r.optionalString("basicPassword");
    c.bearerToken = r.optionalString("bearerToken");
    return c;
}

Json toJson(const ActionAuthConfig &c)
{
    Json out = Json::object();
    // The three secret fields are not written, so a write followed by a read gives them back
    // empty.
    out["authType"] = toJson(c.authType);
    return out;
}

} // namespace quillpane
