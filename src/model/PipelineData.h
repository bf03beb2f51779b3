/*
 * Declares the pipeline payload: a list of tasks plus optional display settings and a summary
 * text, converted by fromJson and toJson.
 */
#pragma once

#include "model/JsonFwd.h"
#include "model/PipelineTask.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The payload of a pipeline value.
struct PipelineData
{
    std::vector<PipelineTask> tasks;
    std::optional<bool> showProgress;
    std::optional<bool> showEta;
    std::optional<std::int64_t> maxDisplay;
    std::optional<std::string> summary;

    static PipelineData fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
