#pragma once

#include "agents/AgentUsageStats.h"
#include "agents/CodexLogLine.h"
#include "agents/LogFileState.h"
#include "agents/LogFolder.h"
#include "agents/LogRecords.h"
#include "agents/UsageTotals.h"
#include "model/SystemClock.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// Totals Codex CLI's token usage and cost from the session logs three folder levels below
// one "sessions" folder: per session the last cumulative total, priced under its last model,
// dated by its first dated token count. Keeps each log's running state and exact sums per day
// and model between computations, and reads only appended bytes. Not thread-safe: one
// computation at a time.
class CodexSessionParser
{
public:
    explicit CodexSessionParser(std::string sessionsPath, const Clock &clock = systemClock(), std::string zoneId = {});

    // None only when cancelled.
    std::optional<AgentUsageSummary> computeUsage(const std::atomic<bool> *cancel = nullptr);
    // Every ".jsonl" file exactly three folder levels down, hidden entries included, sorted.
    std::vector<std::string> findSessionFiles() const;
    // The last completed computation's totals per session model; empty after a cancelled one.
    ModelUsage modelUsage() const;

    // Threads that read logs when nothing is known of them yet (the first computation); a
    // refresh reads on the calling thread. The result does not depend on it.
    void setFirstScanThreads(int threads) { m_threads = threads; }

    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    struct FileCache
    {
        LogFileState state;
        // After the complete lines; the unterminated last line is applied to a copy.
        CodexSessionState session;
        // What the session adds to the sums now.
        std::optional<std::pair<UsageTotals::Bucket, TokenCounts>> counted;
    };
    struct Batch;

    // Calls visit(folder, name) for every session log, in listing order.
    template<typename Visit> void forEachSessionFile(LogListings &listings, Visit visit) const;

    void merge(FileCache &cache, Batch &batch, const LocalCalendar &calendar);
    void uncount(FileCache &cache);

    std::string m_sessionsPath;
    const Clock &m_clock;
    std::string m_zoneId;
    int m_threads = 1;
    LogRecords<FileCache> m_files;
    UsageTotals m_totals;
    LogListings m_listings;
    std::uint64_t m_bytesRead = 0;
    bool m_complete = false;
};

} // namespace quillpane
