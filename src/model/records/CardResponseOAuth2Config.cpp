/*
 * Reads, writes and hashes the OAuth2 settings from a card-data response. Each of the four texts
 * is optional and kept exactly as read.
 */
#include "model/records/CardResponseOAuth2Config.h"

#include "model/records/RecordHash.h"
#include "model/records/RecordJson.h"

namespace quillpane {

CardResponseOAuth2Config CardResponseOAuth2Config::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    CardResponseOAuth2Config c;
    // Keys use the response spelling "tokenUrl", not the stored "tokenURL".
    c.tokenUrl = r.optionalString("tokenUrl");
    c.clientId = r.optionalString("clientId");
    c.scopes = r.optionalString("scopes");
    c.audience = r.optionalString("audience");
    return c;
}

Json toJson(const CardResponseOAuth2Config &c)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    // Only set fields are written, so a record read from a sparse object writes back just as
    // sparse.
    putIfPresent(out, "tokenUrl", c.tokenUrl);
    putIfPresent(out, "clientId", c.clientId);
    putIfPresent(out, "scopes", c.scopes);
    putIfPresent(out, "audience", c.audience);
    return out;
}

} // namespace quillpane

std::size_t std::hash<quillpane::CardResponseOAuth2Config>::operator()(
    const quillpane::CardResponseOAuth2Config &c) const noexcept
{
    using quillpane::recordhash::add;
    // All four fields are mixed in, matching operator==, so equal settings hash equally.
    std::size_t seed = 0;
    add(seed, c.tokenUrl);
    add(seed, c.clientId);
    add(seed, c.scopes);
    add(seed, c.audience);
    return seed;
}
