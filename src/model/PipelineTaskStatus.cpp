/*
 * Translates PipelineTaskStatus to and from text through two tables. kRaw holds one canonical word
 * per state and serves writing and strict reading. kKeywords holds the wider set of synonyms that
 * tolerant reading accepts after lower-casing.
 */
#include "model/PipelineTaskStatus.h"

#include "model/Json.h"
#include "model/Text.h"
#include "model/records/EnumText.h"

namespace quillpane {

namespace {

constexpr enumtext::Table<PipelineTaskStatus, 5> kRaw { {
    { PipelineTaskStatus::running, "running" },
    { PipelineTaskStatus::queued, "queued" },
    { PipelineTaskStatus::done, "done" },
    { PipelineTaskStatus::failed, "failed" },
    { PipelineTaskStatus::blocked, "blocked" },
} };

// Several words map to the same state, so this table is used only for text-to-state lookups.
// Writing always goes through kRaw.
constexpr enumtext::Table<PipelineTaskStatus, 14> kKeywords { {
    { PipelineTaskStatus::running, "running" },
    { PipelineTaskStatus::running, "in_progress" },
    { PipelineTaskStatus::running, "active" },
    { PipelineTaskStatus::queued, "queued" },
    { PipelineTaskStatus::queued, "pending" },
    { PipelineTaskStatus::queued, "waiting" },
    { PipelineTaskStatus::done, "done" },
    { PipelineTaskStatus::done, "completed" },
    { PipelineTaskStatus::done, "finished" },
    { PipelineTaskStatus::done, "success" },
    { PipelineTaskStatus::failed, "failed" },
    { PipelineTaskStatus::failed, "error" },
    { PipelineTaskStatus::blocked, "blocked" },
    { PipelineTaskStatus::blocked, "paused" },
} };

} // namespace

std::string_view rawValue(PipelineTaskStatus status)
{
    // The "queued" fallback applies only to a status without a row in kRaw, and all five states
    // have one.
    return enumtext::toText(kRaw, status, "queued");
}

std::optional<PipelineTaskStatus> pipelineTaskStatusFromRawValue(std::string_view text)
{
    return enumtext::fromText(kRaw, text);
}

PipelineTaskStatus pipelineTaskStatusFromKeyword(std::string_view text)
{
    // The text is lower-cased before lookup, so "PAUSED" gives blocked. An unknown word such as
    // "stalled" gives queued.
    return enumtext::fromText(kKeywords, text::toLower(text)).value_or(PipelineTaskStatus::queued);
}

Json toJson(PipelineTaskStatus status)
{
    return Json(std::string(rawValue(status)));
}

PipelineTaskStatus pipelineTaskStatusFromJson(const Json &json, const std::string &path)
{
    // The strict counterpart of the keyword path: it looks up kRaw only and passes the path and
    // type name on to enumtext::fromPayloadJson.
    return enumtext::fromPayloadJson(kRaw, json, path, "PipelineTaskStatus");
}

} // namespace quillpane
