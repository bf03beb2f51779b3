#pragma once

#include <array>
#include <cstdint>

namespace quillpane {

// The four token counts of one contribution, in the order of AgentUsageStats: input, output,
// cache creation (Codex: reasoning output), cache read (Codex: cached input).
struct TokenCounts
{
    std::array<std::int64_t, 4> counts {};

    bool operator==(const TokenCounts &) const = default;
};

} // namespace quillpane
