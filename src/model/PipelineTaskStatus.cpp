#include "model/PipelineTaskStatus.h"

#include "model/Json.h"
#include "model/Text.h"

#include <array>

namespace quillpane {

namespace {

constexpr std::array<std::pair<PipelineTaskStatus, std::string_view>, 5> kRaw { {
    { PipelineTaskStatus::running, "running" },
    { PipelineTaskStatus::queued, "queued" },
    { PipelineTaskStatus::done, "done" },
    { PipelineTaskStatus::failed, "failed" },
    { PipelineTaskStatus::blocked, "blocked" },
} };

constexpr std::array<std::pair<std::string_view, PipelineTaskStatus>, 14> kKeywords { {
    { "running", PipelineTaskStatus::running },
    { "in_progress", PipelineTaskStatus::running },
    { "active", PipelineTaskStatus::running },
    { "queued", PipelineTaskStatus::queued },
    { "pending", PipelineTaskStatus::queued },
    { "waiting", PipelineTaskStatus::queued },
    { "done", PipelineTaskStatus::done },
    { "completed", PipelineTaskStatus::done },
    { "finished", PipelineTaskStatus::done },
    { "success", PipelineTaskStatus::done },
    { "failed", PipelineTaskStatus::failed },
    { "error", PipelineTaskStatus::failed },
    { "blocked", PipelineTaskStatus::blocked },
    { "paused", PipelineTaskStatus::blocked },
} };

} // namespace

std::string_view rawValue(PipelineTaskStatus status)
{
    for (const auto &[s, raw] : kRaw)
        if (s == status)
            return raw;
    return "queued";
}

std::optional<PipelineTaskStatus> pipelineTaskStatusFromRawValue(std::string_view text)
{
    for (const auto &[s, raw] : kRaw)
        if (raw == text)
            return s;
    return std::nullopt;
}

PipelineTaskStatus pipelineTaskStatusFromKeyword(std::string_view text)
{
    const std::string t = text::toLower(text);
    for (const auto &[word, s] : kKeywords)
        if (t == word)
            return s;
    return PipelineTaskStatus::queued;
}

Json toJson(PipelineTaskStatus status)
{
    return Json(std::string(rawValue(status)));
}

PipelineTaskStatus pipelineTaskStatusFromJson(const Json &json, const std::string &path)
{
    const std::string text = json::asString(json, path);
    if (auto s = pipelineTaskStatusFromRawValue(text))
        return *s;
    json::fail(path, "unknown PipelineTaskStatus value \"" + text + "\"");
}

} // namespace quillpane
