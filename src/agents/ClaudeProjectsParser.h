#pragma once

#include "agents/AgentUsageStats.h"
#include "agents/LogFileState.h"
#include "agents/LogFolder.h"
#include "agents/LogRecords.h"
#include "agents/RequestIndex.h"
#include "agents/UsageTotals.h"
#include "model/SystemClock.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillpane {

class ClaudeLogReader;

// Totals Claude Code's token usage and cost from the project logs under one "projects"
// folder. Keeps exact sums per day and model and which line won each request id between
// computations, so a refresh reads only the bytes appended since and still gives exactly
// what a fresh scan of the same bytes gives. Not thread-safe: one computation at a time.
class ClaudeProjectsParser
{
public:
    // `zoneId` names the time zone of the local days; empty for the system's.
    explicit ClaudeProjectsParser(std::string projectsPath, const Clock &clock = systemClock(), std::string zoneId = {});
    ~ClaudeProjectsParser();

    // None only when cancelled; whatever cannot be read is left out of the sums.
    std::optional<AgentUsageSummary> computeUsage(const std::atomic<bool> *cancel = nullptr);

    // Project folders (not hidden), sorted by name.
    std::vector<std::string> findProjectDirectories() const;
    // A project's ".jsonl" logs, then those one folder below, each listing sorted by name.
    std::vector<std::string> findLogFiles(const std::string &projectDirectory) const;

    // The last completed computation's totals per model, counted by the same rules; empty
    // after a cancelled one.
    ModelUsage modelUsage() const;

    // Threads that read logs when nothing is known of them yet (the first computation); a
    // refresh reads on the calling thread. The result does not depend on it.
    void setFirstScanThreads(int threads) { m_threads = threads; }

    const std::string &projectsPath() const { return m_projectsPath; }
    // Bytes read from logs by all computations so far.
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    struct File;
    struct Batch;
    struct Listed
    {
        std::uint32_t file;
        std::optional<LogFileState> now;
    };

    // Calls visit(root, name) for each project folder, in listing order.
    template<typename Visit> void forEachProject(LogListings &listings, Visit visit) const;
    // Every log in listing order, looked at as it is listed; new ones get a record, and only
    // the listed ones are marked so.
    std::vector<Listed> listLogs();
    // Reads what is new in one log into `batch`; touches only that log's own state.
    void read(const std::string &path, File &file, const std::optional<LogFileState> &now, Batch &batch,
              ClaudeLogReader &reader, const LocalCalendar &calendar, const std::atomic<bool> *cancel) const;
    // Applies what a read found to the index and the sums.
    void merge(std::uint32_t id, Batch &batch);
    // Takes everything of one log out of the index and the sums.
    void drop(File &file, bool tailOnly);

    std::string m_projectsPath;
    const Clock &m_clock;
    std::string m_zoneId;
    int m_threads = 1;
    UsageTotals m_totals;
    LogRecords<File> m_files;
    RequestIndex m_index;
    LogListings m_listings;
    std::uint64_t m_bytesRead = 0;
    bool m_complete = false;
};

} // namespace quillpane
