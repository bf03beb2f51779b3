#include "agents/ClaudeLogLine.h"

#include "agents/LogFileState.h"
#include "agents/ModelPricing.h"
#include "model/Iso8601.h"
#include "model/Json.h"

namespace quillpane {

namespace {

// Only a line holding these bytes can be an assistant entry: the type is either written
// plainly or with a \u escape somewhere in it.
bool mayCount(std::string_view line)
{
    return line.find("assistant") != std::string_view::npos || line.find("\\u") != std::string_view::npos;
}

} // namespace

std::optional<ClaudeLogLine> ClaudeLogLine::parse(std::string_view line)
{
    if (!mayCount(line))
        return std::nullopt;
    const std::optional<Json> json = LogLineReader::object(line);
    if (!json)
        return std::nullopt;
    try {
        const json::ObjectReader entry(*json);
        const std::string type = entry.requireString("type");
        const std::optional<std::string> timestamp = entry.optionalString("timestamp");
        entry.optionalString("sessionId");
        std::optional<std::string> requestId = entry.optionalString("requestId");
        std::optional<std::string> model;
        std::optional<std::int64_t> counts[4];
        bool hasUsage = false;
        if (const auto message = entry.optionalObject("message")) {
            model = message->optionalString("model");
            if (const auto usage = message->optionalObject("usage")) {
                hasUsage = true;
                counts[0] = usage->optionalInt64("input_tokens");
                counts[1] = usage->optionalInt64("output_tokens");
                counts[2] = usage->optionalInt64("cache_creation_input_tokens");
                counts[3] = usage->optionalInt64("cache_read_input_tokens");
                usage->optionalString("service_tier");
            }
        }
        if (type != "assistant" || !hasUsage || !model || !timestamp)
            return std::nullopt;
        const auto when = iso8601::parse(*timestamp, iso8601::Fraction::Optional);
        if (!when)
            return std::nullopt;
        ClaudeLogLine out;
        out.requestId = std::move(requestId);
        out.timestamp = *when;
        out.stats.inputTokens = counts[0].value_or(0);
        out.stats.outputTokens = counts[1].value_or(0);
        out.stats.cacheCreationTokens = counts[2].value_or(0);
        out.stats.cacheReadTokens = counts[3].value_or(0);
        out.stats.totalCost = ModelPricing::claudePricing(*model).claudeCost(
            out.stats.inputTokens, out.stats.outputTokens, out.stats.cacheReadTokens, out.stats.cacheCreationTokens);
        out.stats.requestCount = 1;
        out.model = std::move(*model);
        return out;
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

} // namespace quillpane
