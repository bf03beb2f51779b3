/*
 * Reads and writes a code payload: "source" is required and "language" optional, and writing adds
 * language only through putIfPresent.
 */
#include "model/CodeData.h"

#include "model/Json.h"

namespace quillpane {

CodeData CodeData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    CodeData c;
    c.source = r.requireString("source");
    c.language = r.optionalString("language");
    return c;
}

Json CodeData::toJson() const
{
    Json j = Json::object();
    j["source"] = source;
    json::putIfPresent(j, "language", language);
    return j;
}

} // namespace quillpane
