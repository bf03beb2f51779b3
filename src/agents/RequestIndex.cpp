/*
 * Decides which line of each request id counts. Each id has a chain of lines, at most one per log,
 * and the line whose log comes first under m_before is the winner; only the winner's tokens sit in
 * the shared UsageTotals. An open-addressed table maps each id to its chain head. Lines and long
 * ids live in vectors whose freed places are reused, so an Entry stays valid while its line is
 * held.
 */
#include "agents/RequestIndex.h"

#include <cstring>

namespace quillpane {

namespace {

std::uint32_t hashOf(std::string_view id)
{
    const std::size_t h = std::hash<std::string_view>()(id);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

} // namespace

RequestIndex::RequestIndex(UsageTotals &totals, Before before)
    : m_totals(totals)
    , m_before(std::move(before))
{
}

std::string_view RequestIndex::idOf(const Line &line) const
{
    if (line.length == kLong) {
        std::uint32_t index = 0;
        std::memcpy(&index, line.bytes, sizeof index);
        return m_long[index];
    }
    return std::string_view(line.bytes, line.length);
}

std::size_t RequestIndex::slotOf(std::string_view id, std::uint32_t hash) const
{
    // Needs a power-of-two table with at least one empty slot; add grows the table before probing,
    // and the two-thirds limit keeps a slot free.
    const std::size_t mask = m_table.size() - 1;
    std::size_t slot = hash & mask;
    while (m_table[slot].head != kNone) {
        if (m_table[slot].hash == hash && idOf(m_lines[m_table[slot].head]) == id)
            return slot;
        slot = (slot + 1) & mask;
    }
    return slot;
}

void RequestIndex::grow()
{
    std::vector<Slot> old = std::move(m_table);
    // The size starts at 1024 and doubles, so it stays a power of two for the mask. Only slots
    // move, each carrying its chain head. Because ids are distinct, reinsertion only probes for an
    // empty slot.
    m_table.assign(old.empty() ? 1024 : old.size() * 2, Slot {});
    const std::size_t mask = m_table.size() - 1;
    for (const Slot &used : old) {
        if (used.head == kNone)
            continue;
        std::size_t slot = used.hash & mask;
        while (m_table[slot].head != kNone)
            slot = (slot + 1) & mask;
        m_table[slot] = used;
    }
}

void RequestIndex::count(const Line &line, int sign)
{
    m_totals.add(line.bucket, line.tokens, 1, sign);
}

// The load test grows an empty table to 1024 slots at once. With 1024 slots and 682 ids, one more
// gives 683 * 3 = 2049 > 2048, so the table doubles.
RequestIndex::Entry RequestIndex::add(std::string_view id, std::uint32_t file, UsageTotals::Bucket bucket,
                                      const TokenCounts &tokens)
{
    // At most two thirds full, so probes stay short.
    if ((m_ids + 1) * 3 > m_table.size() * 2)
        grow();
    const std::uint32_t hash = hashOf(id);
    const std::size_t slot = slotOf(id, hash);
    Entry winner = kNone;
    // If this log already holds a line of the id, the new line is refused before anything is
    // stored; otherwise the chain's current winner is noted.
    for (Entry other = m_table[slot].head; other != kNone; other = m_lines[other].next) {
        if (m_lines[other].file == file)
            return kNone;
        if (m_lines[other].winner)
            winner = other;
    }

    Line line;
    line.hash = hash;
    line.file = file;
    line.bucket = bucket;
    line.tokens = tokens;
    if (id.size() <= kInlineBytes) {
        line.length = static_cast<std::uint8_t>(id.size());
        std::memcpy(line.bytes, id.data(), id.size());
    } else {
        std::uint32_t index = 0;
        if (m_freeLong.empty()) {
            index = static_cast<std::uint32_t>(m_long.size());
            m_long.emplace_back(id);
        } else {
            index = static_cast<std::uint32_t>(m_freeLong.back());
            m_freeLong.pop_back();
            m_long[index] = std::string(id);
        }
        line.length = kLong;
        std::memcpy(line.bytes, &index, sizeof index);
    }
    Entry entry = 0;
    if (m_freeLines.empty()) {
        entry = static_cast<Entry>(m_lines.size());
        m_lines.push_back(line);
    } else {
        entry = m_freeLines.back();
        m_freeLines.pop_back();
        m_lines[entry] = line;
    }
    ++m_count;

    // A new id takes the empty slot slotOf found. A known id gets the line linked right after the
    // head, so the slot itself is untouched.
    if (m_table[slot].head == kNone) {
        m_table[slot] = Slot { hash, entry };
        ++m_ids;
    } else {
        Line &head = m_lines[m_table[slot].head];
        m_lines[entry].next = head.next;
        head.next = entry;
    }
    // The new line wins only when there is no winner or the winner's log comes later. The old
    // winner's tokens and single request leave the totals as the new ones enter.
    if (winner == kNone || m_before(file, m_lines[winner].file)) {
        if (winner != kNone) {
            m_lines[winner].winner = false;
            count(m_lines[winner], -1);
        }
        m_lines[entry].winner = true;
        count(m_lines[entry], +1);
    }
    return entry;
}

void RequestIndex::remove(Entry entry)
{
    Line &line = m_lines[entry];
    const std::size_t slot = slotOf(idOf(line), line.hash);
    Entry head = m_table[slot].head;
    if (head == entry) {
        head = line.next;
        if (head != kNone) {
            m_table[slot].head = head;
        } else {
            // Backward-shift deletion: later lines of the probe run move up so no probe stops early.
            const std::size_t mask = m_table.size() - 1;
            std::size_t hole = slot;
            for (std::size_t next = (hole + 1) & mask; m_table[next].head != kNone; next = (next + 1) & mask) {
                const std::size_t home = m_table[next].hash & mask;
                // A slot stays when its home lies cyclically in (hole, next]. With hole 5 and next
                // 6, home 6 stays and home 5 moves up; with hole 1023 and next 1, home 0 stays.
                const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
                if (stays)
                    continue;
                m_table[hole] = m_table[next];
                hole = next;
            }
            m_table[hole] = Slot {};
            --m_ids;
        }
    } else {
        Entry previous = head;
        while (m_lines[previous].next != entry)
            previous = m_lines[previous].next;
        m_lines[previous].next = line.next;
    }
    if (line.winner) {
        count(line, -1);
        Entry best = kNone;
        // In both branches `head` now starts the chain without the removed line, so the new winner
        // comes only from the lines that remain. None remain when the id was dropped from the
        // table.
        for (Entry other = head; other != kNone; other = m_lines[other].next)
            if (best == kNone || m_before(m_lines[other].file, m_lines[best].file))
                best = other;
        if (best != kNone) {
            m_lines[best].winner = true;
            count(m_lines[best], +1);
        }
    }
    if (line.length == kLong) {
        std::uint32_t index = 0;
        std::memcpy(&index, line.bytes, sizeof index);
        // Swapping with an empty string releases the id's memory before its index is reused.
        std::string().swap(m_long[index]);
        m_freeLong.push_back(index);
    }
    line = Line {};
    m_freeLines.push_back(entry);
    --m_count;
}

} // namespace quillpane
