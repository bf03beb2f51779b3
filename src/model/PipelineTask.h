#pragma once

#include "model/JsonFwd.h"
#include "model/LogAvatar.h"
#include "model/PipelineTaskStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// One task of a pipeline.
struct PipelineTask
{
    std::optional<std::string> taskId; // JSON key "id"
    std::string title;
    // Read tolerantly: a raw value, else the keyword rule, else queued; never fails.
    PipelineTaskStatus status = PipelineTaskStatus::queued;
    std::optional<double> progress; // carried unchanged, not clamped
    std::optional<std::vector<LogAvatar>> assignees;
    std::optional<std::string> meta;
    std::optional<std::string> eta;
    std::optional<std::string> url;

    // `taskId` when present (even empty), otherwise the title.
    std::string id() const { return taskId ? *taskId : title; }

    static PipelineTask fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

// "2 queued  1 running": counts of queued, then running tasks, each part only when
// non-zero, joined by two spaces; empty when neither occurs.
std::string pipelineStatusSummary(const std::vector<PipelineTask> &tasks);

} // namespace quillpane
