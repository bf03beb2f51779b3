#pragma once

#include "agents/TokenCounts.h"
#include "agents/UsageTotals.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

// Which line counts for each request id: the first line of the id in each log is held, and
// of those the one in the log that comes first in listing order wins. Adding and removing
// logs moves the win and keeps the totals in step. Ids are packed: those of up to
// kInlineBytes bytes (nearly all) in place, longer ones in a side table.
class RequestIndex
{
public:
    using Entry = std::uint32_t;
    static constexpr Entry kNone = UINT32_MAX;
    static constexpr std::size_t kInlineBytes = 31;

    // `before(a, b)`: log a comes before log b in listing order.
    using Before = std::function<bool(std::uint32_t a, std::uint32_t b)>;

    RequestIndex(UsageTotals &totals, Before before);

    // The line of `id` in log `file`, counted under `bucket` if it wins. kNone when the log
    // already has a line of that id (a later line of a log never counts).
    Entry add(std::string_view id, std::uint32_t file, UsageTotals::Bucket bucket, const TokenCounts &tokens);
    // Takes a held line away; the next line of its id in listing order wins in its place.
    void remove(Entry entry);

    std::size_t size() const { return m_count; }

private:
    struct Line
    {
        // Inline: length then the bytes; longer ids: kLong, then the index in m_long.
        std::uint8_t length = 0;
        char bytes[kInlineBytes] {};
        std::uint32_t hash = 0;
        std::uint32_t file = 0;
        // The next line of the same id in another log; kNone at the end.
        Entry next = kNone;
        UsageTotals::Bucket bucket = 0;
        bool winner = false;
        TokenCounts tokens;
    };
    static constexpr std::uint8_t kLong = 0xFF;
    static constexpr std::uint8_t kFree = 0xFE;

    std::string_view idOf(const Line &line) const;
    // The slot of the table holding `id`'s first line, or the empty slot where it would go.
    std::size_t slotOf(std::string_view id, std::uint32_t hash) const;
    void grow();
    void count(const Line &line, int sign);

    UsageTotals &m_totals;
    Before m_before;
    std::vector<Line> m_lines;
    std::vector<Entry> m_freeLines;
    std::vector<std::string> m_long;
    std::vector<std::size_t> m_freeLong;
    // Open addressing with linear probing: each slot the first line of one id (kNone when
    // empty) with its hash, so a probe touches the lines only where the hash matches.
    struct Slot
    {
        std::uint32_t hash = 0;
        Entry head = kNone;
    };
    std::vector<Slot> m_table;
    std::size_t m_ids = 0;
    std::size_t m_count = 0;
};

} // namespace quillpane
