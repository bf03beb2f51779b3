/*
 * Reads Codex session log lines: a "turn_context" line carries the model and an "event_msg" line
 * with a "token_count" payload carries token usage. A byte search rejects lines that cannot hold
 * either type, then the shared line parser decodes the JSON and readEntry decides.
 * CodexSessionState::apply folds the lines of one session in order: the latest model, the first
 * usage timestamp as the date, and the latest usage.
 */
#include "agents/CodexLogLine.h"

#include "agents/LinePrefilter.h"
#include "agents/LogLineObject.h"
#include "model/Iso8601.h"

namespace quillpane {

namespace {

// Only a line holding one of these bytes can tell something: the types are written plainly
// or with a \u escape somewhere in them.
bool mayTell(std::string_view line)
{
    return logline::containsAny(line, { "\"token_count\"", "\"turn_context\"", "\\u" });
}

template<typename Object> std::optional<CodexLogLine::Usage> readUsage(const std::optional<Object> &object)
{
    if (!object)
        return std::nullopt;
    CodexLogLine::Usage usage;
    // Absent counts become zero; total_tokens is asked for but its value unused.
    usage.input = object->int64("input_tokens").value_or(0);
    usage.cachedInput = object->int64("cached_input_tokens").value_or(0);
    usage.output = object->int64("output_tokens").value_or(0);
    usage.reasoningOutput = object->int64("reasoning_output_tokens").value_or(0);
    object->int64("total_tokens");
    return usage;
}

template<typename Object> std::optional<CodexLogLine> readEntry(const Object &entry)
{
    const std::string_view type = entry.requireString("type");
    const std::optional<std::string_view> timestamp = entry.string("timestamp");
    const auto payload = entry.object("payload");
    std::optional<std::string_view> payloadType, model;
    std::optional<CodexLogLine::Usage> total;
    bool hasInfo = false;
    if (payload) {
        payloadType = payload->string("type");
        model = payload->string("model");
        if (const auto info = payload->object("info")) {
            hasInfo = true;
            total = readUsage(info->object("total_token_usage"));
            // The last usage is read and discarded; only the total is kept.
            readUsage(info->object("last_token_usage"));
        }
    }
    CodexLogLine out;
    // A turn_context line needs only a model; its timestamp and usage are ignored.
    if (type == "turn_context") {
        if (!model)
            return std::nullopt;
        out.model = model;
        return out;
    }
    // An absent payload type compares unequal, so the line is rejected.
    if (type != "event_msg" || payloadType != "token_count" || !hasInfo || !total)
        return std::nullopt;
    out.totalUsage = total;
    // A token_count line counts even without a usable timestamp; it then carries none.
    if (timestamp)
        out.timestamp = iso8601::parse(*timestamp, iso8601::Fraction::Optional);
    return out;
}

} // namespace

CodexLogReader::CodexLogReader()
    : m_parser(std::make_unique<logline::LineParser>())
{
}

CodexLogReader::~CodexLogReader() = default;

std::optional<CodexLogLine> CodexLogReader::read(std::string_view line, bool padded)
{
    if (!mayTell(line))
        return std::nullopt;
    return m_parser->read(line, padded, [](const auto &entry) { return readEntry(entry); });
}

std::optional<CodexLogLine> CodexLogReader::readStrict(std::string_view line)
{
    if (!mayTell(line))
        return std::nullopt;
    return m_parser->readStrict(line, [](const auto &entry) { return readEntry(entry); });
}

void CodexSessionState::apply(const CodexLogLine &line)
{
    if (line.model)
        model = std::string(*line.model);
    if (line.totalUsage) {
        // The date comes from the first usage line with a timestamp; a missing one leaves it for a
        // later line.
        if (!date)
            date = line.timestamp;
        // Replaced, not added: the latest total wins, e.g. totals of 100 then 250 input tokens
        // leave 250.
        lastUsage = line.totalUsage;
    }
}

} // namespace quillpane
