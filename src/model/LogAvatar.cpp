/*
 * Converts a log badge between JSON and LogAvatar. The JSON key "id" maps to the member
 * identifier, and absent optional strings are left out when writing.
 */
#include "model/LogAvatar.h"

#include "model/Json.h"

namespace quillpane {

LogAvatar LogAvatar::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    LogAvatar a;
    a.identifier = r.requireString("id");
    a.color = r.optionalString("color");
    a.avatar = r.optionalString("avatar");
    return a;
}

Json LogAvatar::toJson() const
{
    Json j = Json::object();
    j["id"] = identifier;
    json::putIfPresent(j, "color", color);
    json::putIfPresent(j, "avatar", avatar);
    return j;
}

} // namespace quillpane
