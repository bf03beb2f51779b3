/*
 * Turns one Claude Code log line into a counted assistant reply. A byte search first rejects lines
 * that cannot hold an assistant type, then the shared line parser decodes the JSON and hands each
 * entry to readEntry, which collects type, timestamp, request id, model and four token counts
 * before deciding whether the line counts. read and readStrict differ only in the parser path they
 * use.
 */
#include "agents/ClaudeLogLine.h"

#include "agents/LinePrefilter.h"
#include "agents/LogLineObject.h"
#include "model/Iso8601.h"

namespace quillpane {

namespace {

// Only a line holding these bytes can be an assistant entry: the type is either written
// plainly or with a \u escape somewhere in it.
bool mayCount(std::string_view line)
{
    return logline::containsAny(line, { "\"assistant\"", "\\u" });
}

template<typename Object> std::optional<ClaudeLogLine> readEntry(const Object &entry)
{
    const std::string_view type = entry.requireString("type");
    const std::optional<std::string_view> timestamp = entry.string("timestamp");
    // The value is unused; the key is asked for so that a present sessionId is judged by the same
    // type rule as the other keys.
    entry.string("sessionId");
    const std::optional<std::string_view> requestId = entry.string("requestId");
    std::optional<std::string_view> model;
    // Indexed in the order copied into out.tokens.counts: input, output, cache creation, cache
    // read.
    std::optional<std::int64_t> counts[4];
    bool hasUsage = false;
    if (const auto message = entry.object("message")) {
        model = message->string("model");
        if (const auto usage = message->object("usage")) {
            hasUsage = true;
            counts[0] = usage->int64("input_tokens");
            counts[1] = usage->int64("output_tokens");
            counts[2] = usage->int64("cache_creation_input_tokens");
            counts[3] = usage->int64("cache_read_input_tokens");
            // Read only for its type check, like sessionId.
            usage->string("service_tier");
        }
    }
    // All keys are read before this test, so the decision covers them even for entries that are
    // then rejected.
    if (type != "assistant" || !hasUsage || !model || !timestamp)
        return std::nullopt;
    const auto when = iso8601::parse(*timestamp, iso8601::Fraction::Optional);
    // A timestamp that does not parse drops the whole line.
    if (!when)
        return std::nullopt;
    ClaudeLogLine out;
    out.requestId = requestId;
    out.timestamp = *when;
    out.model = *model;
    for (std::size_t i = 0; i < 4; ++i)
        out.tokens.counts[i] = counts[i].value_or(0);
    return out;
}

} // namespace

ClaudeLogReader::ClaudeLogReader()
    : m_parser(std::make_unique<logline::LineParser>())
{
}

ClaudeLogReader::~ClaudeLogReader() = default;

std::optional<ClaudeLogLine> ClaudeLogReader::read(std::string_view line, bool padded)
{
    if (!mayCount(line))
        return std::nullopt;
    return m_parser->read(line, padded, [](const auto &entry) { return readEntry(entry); });
}

std::optional<ClaudeLogLine> ClaudeLogReader::readStrict(std::string_view line)
{
    if (!mayCount(line))
        return std::nullopt;
    return m_parser->readStrict(line, [](const auto &entry) { return readEntry(entry); });
}

} // namespace quillpane
