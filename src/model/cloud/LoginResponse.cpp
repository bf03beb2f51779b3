/*
 * Decodes and encodes the login reply. Token and user are both required, and the user is decoded
 * with the "user" path so its errors point inside it.
 */
#include "model/cloud/LoginResponse.h"

#include "model/Json.h"

namespace quillpane {

LoginResponse LoginResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    LoginResponse l;
    l.token = r.requireString("token");
    l.user = LoginUser::fromJson(r.require("user"), r.pathOf("user"));
    return l;
}

Json toJson(const LoginResponse &l)
{
    Json out = Json::object();
    out["token"] = l.token;
    out["user"] = toJson(l.user);
    return out;
}

} // namespace quillpane
