/*
 * Maps a pipeline payload to and from JSON. Tasks are required, and each one goes through
 * PipelineTask::fromJson or toJson in list order. The four display settings are optional keys.
 */
#include "model/PipelineData.h"

#include "model/Json.h"

namespace quillpane {

PipelineData PipelineData::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    PipelineData d;
    d.tasks = r.requireArray<PipelineTask>("tasks", &PipelineTask::fromJson);
    d.showProgress = r.optionalBool("showProgress");
    d.showEta = r.optionalBool("showEta");
    // Read as given: nothing here limits the number of tasks to maxDisplay.
    d.maxDisplay = r.optionalInt64("maxDisplay");
    d.summary = r.optionalString("summary");
    return d;
}

Json PipelineData::toJson() const
{
    Json list = Json::array();
    for (const auto &t : tasks)
        list.push_back(t.toJson());
    Json j = Json::object();
    j["tasks"] = std::move(list);
    json::putIfPresent(j, "showProgress", showProgress);
    json::putIfPresent(j, "showEta", showEta);
    json::putIfPresent(j, "maxDisplay", maxDisplay);
    json::putIfPresent(j, "summary", summary);
    return j;
}

} // namespace quillpane
