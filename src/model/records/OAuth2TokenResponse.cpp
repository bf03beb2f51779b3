/*
 * Codes a token endpoint's success body under its snake-case keys. The access token and token type
 * are required, and the expiry, refresh token and scope are optional.
 */
#include "model/records/OAuth2TokenResponse.h"

#include "model/records/RecordJson.h"

namespace quillpane {

OAuth2TokenResponse OAuth2TokenResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    OAuth2TokenResponse t;
    t.access_token = r.requireString("access_token");
    t.token_type = r.requireString("token_type");
    // A missing expires_in reads as absent. A present value is read as a 64-bit integer.
    t.expires_in = r.optionalInt64("expires_in");
    t.refresh_token = r.optionalString("refresh_token");
    t.scope = r.optionalString("scope");
    return t;
}

Json toJson(const OAuth2TokenResponse &t)
{
    Json out = Json::object();
    out["access_token"] = t.access_token;
    out["token_type"] = t.token_type;
    recordjson::putIfPresent(out, "expires_in", t.expires_in);
    recordjson::putIfPresent(out, "refresh_token", t.refresh_token);
    recordjson::putIfPresent(out, "scope", t.scope);
    return out;
}

} // namespace quillpane
