#pragma once

#include "agents/AgentUsageStats.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// One counted assistant reply of a Claude Code project log.
struct ClaudeLogLine
{
    std::optional<std::string> requestId;
    std::chrono::system_clock::time_point timestamp;
    // The model the reply was priced under.
    std::string model;
    // The four counts, the priced cost and a request count of 1.
    AgentUsageStats stats;

    bool operator==(const ClaudeLogLine &) const = default;

    // None unless the line decodes strictly (a present key of the wrong type fails it, null
    // is absent) as an "assistant" entry with message, model, usage and an internet
    // date-time timestamp. Invalid UTF-8 fails the line.
    static std::optional<ClaudeLogLine> parse(std::string_view line);
};

} // namespace quillpane
