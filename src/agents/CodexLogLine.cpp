#include "agents/CodexLogLine.h"

#include "agents/LogFileState.h"
#include "model/Iso8601.h"
#include "model/Json.h"

namespace quillpane {

namespace {

bool mayTell(std::string_view line)
{
    return line.find("turn_context") != std::string_view::npos || line.find("token_count") != std::string_view::npos ||
           line.find("\\u") != std::string_view::npos;
}

std::optional<CodexLogLine::Usage> readUsage(const std::optional<json::ObjectReader> &object)
{
    if (!object)
        return std::nullopt;
    CodexLogLine::Usage usage;
    usage.input = object->optionalInt64("input_tokens").value_or(0);
    usage.cachedInput = object->optionalInt64("cached_input_tokens").value_or(0);
    usage.output = object->optionalInt64("output_tokens").value_or(0);
    usage.reasoningOutput = object->optionalInt64("reasoning_output_tokens").value_or(0);
    object->optionalInt64("total_tokens");
    return usage;
}

} // namespace

std::optional<CodexLogLine> CodexLogLine::parse(std::string_view line)
{
    if (!mayTell(line))
        return std::nullopt;
    const std::optional<Json> json = LogLineReader::object(line);
    if (!json)
        return std::nullopt;
    try {
        const json::ObjectReader entry(*json);
        const std::string type = entry.requireString("type");
        const std::optional<std::string> timestamp = entry.optionalString("timestamp");
        const auto payload = entry.optionalObject("payload");
        std::optional<std::string> payloadType, model;
        std::optional<Usage> total;
        bool hasInfo = false;
        if (payload) {
            payloadType = payload->optionalString("type");
            model = payload->optionalString("model");
            if (const auto info = payload->optionalObject("info")) {
                hasInfo = true;
                total = readUsage(info->optionalObject("total_token_usage"));
                readUsage(info->optionalObject("last_token_usage"));
            }
        }
        CodexLogLine out;
        if (type == "turn_context") {
            if (!model)
                return std::nullopt;
            out.model = std::move(model);
            return out;
        }
        if (type != "event_msg" || payloadType != "token_count" || !hasInfo || !total)
            return std::nullopt;
        out.totalUsage = total;
        if (timestamp)
            out.timestamp = iso8601::parse(*timestamp, iso8601::Fraction::Optional);
        return out;
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

void CodexSessionState::apply(const CodexLogLine &line)
{
    if (line.model)
        model = line.model;
    if (line.totalUsage) {
        if (!date)
            date = line.timestamp;
        lastUsage = line.totalUsage;
    }
}

} // namespace quillpane
