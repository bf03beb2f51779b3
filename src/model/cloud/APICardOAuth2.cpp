/*
 * Decodes and encodes a cloud card's OAuth2 settings. All four fields are optional text, and
 * encoding leaves out any unset field, so the JSON keeps the same keys it was read from. No client
 * secret is read or written here.
 */
#include "model/cloud/APICardOAuth2.h"

#include "model/Json.h"

namespace quillpane {

APICardOAuth2 APICardOAuth2::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    APICardOAuth2 o;
    o.tokenUrl = r.optionalString("tokenUrl");
    o.clientId = r.optionalString("clientId");
    // The scopes stay one string and are not split here.
    o.scopes = r.optionalString("scopes");
    o.audience = r.optionalString("audience");
    return o;
}

Json toJson(const APICardOAuth2 &o)
{
    Json out = Json::object();
    json::putIfPresent(out, "tokenUrl", o.tokenUrl);
    json::putIfPresent(out, "clientId", o.clientId);
    json::putIfPresent(out, "scopes", o.scopes);
    json::putIfPresent(out, "audience", o.audience);
    return out;
}

} // namespace quillpane
