/*
 * Codes an in-memory OAuth2 token as a JSON object. The issue time travels as a floating-point
 * count of seconds and is checked against a range before it is turned back into a clock time
 * point.
 */
#include "model/records/OAuth2Token.h"

#include "model/records/RecordJson.h"

#include <cmath>

namespace quillpane {

OAuth2Token OAuth2Token::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    OAuth2Token t;
    t.accessToken = r.requireString("accessToken");
    t.tokenType = r.requireString("tokenType");
    // A missing expiresIn reads as absent, which gives the token no known expiry.
    t.expiresIn = r.optionalInt64("expiresIn");
    t.refreshToken = r.optionalString("refreshToken");
    t.scope = r.optionalString("scope");
    // Required, as a JSON number that may carry a fraction.
    const double seconds = r.requireDouble("issuedAt");
    // Keeps the duration cast below defined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e9)
        json::fail(r.pathOf("issuedAt"), "date out of range");
    // duration_cast truncates toward zero to the clock's tick. For example, 1.7e9 passes the
    // check, while NaN, infinity or 1e10 fail with "date out of range".
    t.issuedAt =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds)));
    return t;
}

Json toJson(const OAuth2Token &t)
{
    Json out = Json::object();
    out["accessToken"] = t.accessToken;
    out["tokenType"] = t.tokenType;
    recordjson::putIfPresent(out, "expiresIn", t.expiresIn);
    recordjson::putIfPresent(out, "refreshToken", t.refreshToken);
    recordjson::putIfPresent(out, "scope", t.scope);
    // Written back as fractional seconds, so sub-second precision survives a round trip up to what
    // a double can hold.
    out["issuedAt"] = std::chrono::duration<double>(t.issuedAt.time_since_epoch()).count();
    return out;
}

} // namespace quillpane
