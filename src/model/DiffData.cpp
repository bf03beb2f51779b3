/*
 * Maps DiffData to and from a JSON object; a key that is missing or of the wrong type fails
 * through ObjectReader with its path.
 */
#include "model/DiffData.h"

#include "model/Json.h"

namespace quillpane {

DiffData DiffData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    DiffData d;
    d.additions = r.requireInt64("additions");
    d.deletions = r.requireInt64("deletions");
    // A colour given as null reads as absent, like a missing key.
    d.additionColor = r.optionalString("additionColor");
    d.deletionColor = r.optionalString("deletionColor");
    return d;
}

Json DiffData::toJson() const
{
    Json j = Json::object();
    j["additions"] = additions;
    j["deletions"] = deletions;
    json::putIfPresent(j, "additionColor", additionColor);
    json::putIfPresent(j, "deletionColor", deletionColor);
    return j;
}

} // namespace quillpane
