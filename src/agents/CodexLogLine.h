#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

namespace logline {
class LineParser;
}

// What one line of a Codex session log tells: a model (a "turn_context" line) or a
// cumulative token count (a "token_count" event), or nothing. The model is a view into the
// line as its reader parsed it.
struct CodexLogLine
{
    struct Usage
    {
        std::int64_t input = 0;
        std::int64_t cachedInput = 0;
        std::int64_t output = 0;
        std::int64_t reasoningOutput = 0;
        bool operator==(const Usage &) const = default;
    };

    std::optional<std::string_view> model;
    std::optional<Usage> totalUsage;
    // The event's timestamp when it parses as an internet date-time; token-count events only.
    std::optional<std::chrono::system_clock::time_point> timestamp;

    bool operator==(const CodexLogLine &) const = default;
};

// Reads Codex session log lines: none for a line that fails strict decoding or tells neither.
// What a read returns stays valid until the next read. Not thread-safe: one reader per thread.
class CodexLogReader
{
public:
    CodexLogReader();
    ~CodexLogReader();
    CodexLogReader(const CodexLogReader &) = delete;
    CodexLogReader &operator=(const CodexLogReader &) = delete;

    // `padded`: the line is followed by LogLineReader::kPaddingBytes readable bytes.
    std::optional<CodexLogLine> read(std::string_view line, bool padded = false);
    // The same decision by the general JSON library alone.
    std::optional<CodexLogLine> readStrict(std::string_view line);

private:
    std::unique_ptr<logline::LineParser> m_parser;
};

// The session so far: the last model named, the last cumulative total, the first dated total.
struct CodexSessionState
{
    std::optional<std::string> model;
    std::optional<CodexLogLine::Usage> lastUsage;
    std::optional<std::chrono::system_clock::time_point> date;

    void apply(const CodexLogLine &line);
    bool operator==(const CodexSessionState &) const = default;
};

} // namespace quillpane
