#pragma once

#include "agents/TokenCounts.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

namespace quillpane {

namespace logline {
class LineParser;
}

// One counted assistant reply of a Claude Code project log. The texts are views into the line
// as its reader parsed it.
struct ClaudeLogLine
{
    std::optional<std::string_view> requestId;
    std::chrono::system_clock::time_point timestamp;
    // The model the reply is priced under.
    std::string_view model;
    TokenCounts tokens;

    bool operator==(const ClaudeLogLine &) const = default;
};

// Reads Claude Code log lines. A line counts unless it fails to decode strictly (a present key
// of the wrong type fails it, null is absent), or is not an "assistant" entry with message,
// model, usage and an internet date-time timestamp. Invalid UTF-8 fails the line. What a read
// returns stays valid until the next read. Not thread-safe: one reader per thread.
class ClaudeLogReader
{
public:
    ClaudeLogReader();
    ~ClaudeLogReader();
    ClaudeLogReader(const ClaudeLogReader &) = delete;
    ClaudeLogReader &operator=(const ClaudeLogReader &) = delete;

    // `padded`: the line is followed by LogLineReader::kPaddingBytes readable bytes, so it
    // is parsed where it lies.
    std::optional<ClaudeLogLine> read(std::string_view line, bool padded = false);
    // The same decision by the general JSON library alone.
    std::optional<ClaudeLogLine> readStrict(std::string_view line);

private:
    std::unique_ptr<logline::LineParser> m_parser;
};

} // namespace quillpane
