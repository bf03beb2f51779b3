/*
 * Decodes and encodes the signed-in user. The id must be an integer and the name and email
 * strings, all three required, and toJson writes the same three keys back.
 */
#include "model/cloud/LoginUser.h"

#include "model/Json.h"

namespace quillpane {

LoginUser LoginUser::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    LoginUser u;
    u.id = r.requireInt64("id");
    u.name = r.requireString("name");
    u.email = r.requireString("email");
    return u;
}

Json toJson(const LoginUser &u)
{
    Json out = Json::object();
    out["id"] = u.id;
    out["name"] = u.name;
    out["email"] = u.email;
    return out;
}

} // namespace quillpane
