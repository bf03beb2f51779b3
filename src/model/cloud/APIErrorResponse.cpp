/*
 * Decodes and encodes the error body of a failed cloud request: a required message, optional lists
 * of messages per field, and an optional two-factor flag. toJson writes the field map back as an
 * object of string arrays, which is the shape fromJson accepts.
 */
#include "model/cloud/APIErrorResponse.h"

#include "model/Json.h"

namespace quillpane {

APIErrorResponse APIErrorResponse::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    APIErrorResponse e;
    e.message = r.requireString("message");
    if (auto errors = r.optionalObject("errors")) {
        std::map<std::string, std::vector<std::string>> fields;
        // Each field's value must be an array of strings. A non-array value, or a non-string item,
        // fails with that field's path.
        for (const auto &[field, messages] : errors->object().items())
            fields[field] = json::ObjectReader::readArray<std::string>(
                messages, errors->pathOf(field), [](const Json &v, const std::string &p) {
                    return json::asString(v, p);
                });
        e.errors = std::move(fields);
    }
    // The key is snake_case in the JSON, unlike the member name.
    e.twoFactorRequired = r.optionalBool("two_factor_required");
    return e;
}

Json toJson(const APIErrorResponse &e)
{
    Json out = Json::object();
    out["message"] = e.message;
    if (e.errors) {
        Json errors = Json::object();
        for (const auto &[field, messages] : *e.errors)
            errors[field] = messages;
        out["errors"] = std::move(errors);
    }
    json::putIfPresent(out, "two_factor_required", e.twoFactorRequired);
    return out;
}

} // namespace quillpane
