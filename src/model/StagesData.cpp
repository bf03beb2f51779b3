/*
 * Reads and writes the stages payload. Each "stages" element is decoded with StageItem::fromJson
 * and written back in the same order with StageItem::toJson. The optional display flags and
 * summary follow.
 */
#include "model/StagesData.h"

#include "model/Json.h"

namespace quillpane {

StagesData StagesData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    StagesData d;
    // Elements keep their received order, which is the process order of the stages.
    d.stages = r.requireArray<StageItem>("stages", &StageItem::fromJson);
    d.showConnectors = r.optionalBool("showConnectors");
    d.showLabels = r.optionalBool("showLabels");
    d.vertical = r.optionalBool("vertical");
    d.summary = r.optionalString("summary");
    return d;
}

Json StagesData::toJson() const
{
    Json list = Json::array();
    for (const auto &s : stages)
        list.push_back(s.toJson());
    Json j = Json::object();
    j["stages"] = std::move(list);
    json::putIfPresent(j, "showConnectors", showConnectors);
    json::putIfPresent(j, "showLabels", showLabels);
    json::putIfPresent(j, "vertical", vertical);
    json::putIfPresent(j, "summary", summary);
    return j;
}

} // namespace quillpane
