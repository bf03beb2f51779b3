/*
 * Reads and writes a status group payload. Each "services" element goes through
 * StatusGroupItem::fromJson and toJson in order, with showLabels and compact as optional flags.
 */
#include "model/StatusGroupData.h"

#include "model/Json.h"

namespace quillpane {

StatusGroupData StatusGroupData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    StatusGroupData d;
    // Each service reads its status tolerantly, so an odd status word never fails the group.
    d.services = r.requireArray<StatusGroupItem>("services", &StatusGroupItem::fromJson);
    d.showLabels = r.optionalBool("showLabels");
    d.compact = r.optionalBool("compact");
    return d;
}

Json StatusGroupData::toJson() const
{
    Json list = Json::array();
    for (const auto &s : services)
        list.push_back(s.toJson());
    Json j = Json::object();
    j["services"] = std::move(list);
    json::putIfPresent(j, "showLabels", showLabels);
    json::putIfPresent(j, "compact", compact);
    return j;
}

} // namespace quillpane
