/*
 * Codes a token endpoint's error body, where error is required and the description may be missing.
 */
#include "model/records/OAuth2ErrorResponse.h"

#include "model/records/RecordJson.h"

namespace quillpane {

OAuth2ErrorResponse OAuth2ErrorResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    OAuth2ErrorResponse e;
    e.error = r.requireString("error");
    // A missing description reads as absent, and toJson then leaves it out.
    e.error_description = r.optionalString("error_description");
    return e;
}

Json toJson(const OAuth2ErrorResponse &e)
{
    Json out = Json::object();
    out["error"] = e.error;
    recordjson::putIfPresent(out, "error_description", e.error_description);
    return out;
}

} // namespace quillpane
