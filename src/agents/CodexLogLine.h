#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// What one line of a Codex session log tells: a model (a "turn_context" line) or a
// cumulative token count (a "token_count" event), or nothing.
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

    std::optional<std::string> model;
    std::optional<Usage> totalUsage;
    // The event's timestamp when it parses as an internet date-time; token-count events only.
    std::optional<std::chrono::system_clock::time_point> timestamp;

    bool operator==(const CodexLogLine &) const = default;

    // None for a line that fails strict decoding or tells neither.
    static std::optional<CodexLogLine> parse(std::string_view line);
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
