/*
 * Converts an avatar group payload to and from JSON: the user list is required and each entry is
 * read by AvatarUser::fromJson, while the count, flags and size are optional and written back only
 * when present, so their absence survives a round trip.
 */
#include "model/AvatarGroupData.h"

#include "model/Json.h"

namespace quillpane {

AvatarGroupData AvatarGroupData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    AvatarGroupData d;
    d.users = r.requireArray<AvatarUser>("users", &AvatarUser::fromJson);
    d.maxDisplay = r.optionalInt64("maxDisplay");
    d.showNames = r.optionalBool("showNames");
    d.showPresence = r.optionalBool("showPresence");
    d.size = r.optionalString("size");
    return d;
}

Json AvatarGroupData::toJson() const
{
    Json list = Json::array();
    for (const auto &u : users)
        list.push_back(u.toJson());
    Json j = Json::object();
    j["users"] = std::move(list);
    json::putIfPresent(j, "maxDisplay", maxDisplay);
    json::putIfPresent(j, "showNames", showNames);
    json::putIfPresent(j, "showPresence", showPresence);
    json::putIfPresent(j, "size", size);
    return j;
}

} // namespace quillpane
