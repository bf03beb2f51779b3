#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// The state of one task in a pipeline.
enum class PipelineTaskStatus { running, queued, done, failed, blocked };

std::string_view rawValue(PipelineTaskStatus status);
std::optional<PipelineTaskStatus> pipelineTaskStatusFromRawValue(std::string_view text);
// Whole lower-cased text against the known words ("in_progress" -> running); anything
// else gives queued.
PipelineTaskStatus pipelineTaskStatusFromKeyword(std::string_view text);

Json toJson(PipelineTaskStatus status);
PipelineTaskStatus pipelineTaskStatusFromJson(const Json &json, const std::string &path = {});

} // namespace quillpane
