/*
 * Converts one pipeline task to and from JSON and summarises a task list as text. Reading is
 * lenient about status, while writing always emits the canonical raw word. So a keyword such as
 * "success" comes back as "done" after a round trip.
 */
#include "model/PipelineTask.h"

#include "model/Json.h"

namespace quillpane {

PipelineTask PipelineTask::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    PipelineTask t;
    t.taskId = r.optionalString("id");
    t.title = r.requireString("title");
    // A missing or non-string status is skipped, so the task keeps its default of queued instead
    // of failing the read.
    if (const Json *s = r.find("status"); s && s->is_string()) {
        const auto &text = s->get_ref<const std::string &>();
        // An exact raw word wins. Otherwise the lower-cased keyword rule applies: "success" is not
        // a raw value but maps to done.
        t.status = pipelineTaskStatusFromRawValue(text).value_or(pipelineTaskStatusFromKeyword(text));
    }
    t.progress = r.optionalDouble("progress");
    t.assignees = r.optionalArray<LogAvatar>("assignees", &LogAvatar::fromJson);
    t.meta = r.optionalString("meta");
    t.eta = r.optionalString("eta");
    t.url = r.optionalString("url");
    return t;
}

Json PipelineTask::toJson() const
{
    Json j = Json::object();
    json::putIfPresent(j, "id", taskId);
    j["title"] = title;
    j["status"] = quillpane::toJson(status);
    json::putIfPresent(j, "progress", progress);
    // assignees is written only when present, each avatar through LogAvatar::toJson.
    if (assignees) {
        Json list = Json::array();
        for (const auto &a : *assignees)
            list.push_back(a.toJson());
        j["assignees"] = std::move(list);
    }
    json::putIfPresent(j, "meta", meta);
    json::putIfPresent(j, "eta", eta);
    json::putIfPresent(j, "url", url);
    return j;
}

std::string pipelineStatusSummary(const std::vector<PipelineTask> &tasks)
{
    std::size_t running = 0;
    std::size_t queued = 0;
    // Done, failed and blocked tasks are not counted at all.
    for (const auto &t : tasks) {
        if (t.status == PipelineTaskStatus::running)
            ++running;
        else if (t.status == PipelineTaskStatus::queued)
            ++queued;
    }
    std::string out;
    if (queued > 0)
        out = std::to_string(queued) + " queued";
    if (running > 0) {
        // The two-space separator goes in only when a queued part is already there.
        if (!out.empty())
            out += "  ";
        out += std::to_string(running) + " running";
    }
    return out;
}

} // namespace quillpane
