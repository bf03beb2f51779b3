/*
 * Codes a card's OAuth2 settings as a JSON object, with the token URL and client id required and
 * scopes and audience optional.
 */
#include "model/records/OAuth2Config.h"

#include "model/records/RecordJson.h"

namespace quillpane {

OAuth2Config OAuth2Config::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    OAuth2Config c;
    // Read under the key tokenURL, exactly as toJson writes it.
    c.tokenURL = r.requireString("tokenURL");
    c.clientId = r.requireString("clientId");
    c.scopes = r.optionalString("scopes");
    c.audience = r.optionalString("audience");
    return c;
}

Json toJson(const OAuth2Config &c)
{
    Json out = Json::object();
    out["tokenURL"] = c.tokenURL;
    out["clientId"] = c.clientId;
    recordjson::putIfPresent(out, "scopes", c.scopes);
    recordjson::putIfPresent(out, "audience", c.audience);
    return out;
}

} // namespace quillpane
