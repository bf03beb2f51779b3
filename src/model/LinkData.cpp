/*
 * Reads and writes a link payload, where "url" must be a string and "label" may be missing or
 * null; a missing label is left out when written.
 */
#include "model/LinkData.h"

#include "model/Json.h"

namespace quillpane {

LinkData LinkData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    LinkData l;
    l.url = r.requireString("url");
    l.label = r.optionalString("label");
    return l;
}

Json LinkData::toJson() const
{
    Json j = Json::object();
    j["url"] = url;
    json::putIfPresent(j, "label", label);
    return j;
}

} // namespace quillpane
