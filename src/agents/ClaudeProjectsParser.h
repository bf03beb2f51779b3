#pragma once

#include "agents/AgentUsageStats.h"
#include "agents/ClaudeLogLine.h"
#include "agents/LogFileState.h"
#include "model/SystemClock.h"

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillpane {

// Totals Claude Code's token usage and cost from the project logs under one "projects"
// folder. Keeps what it read of each log between computations, so a refresh reads only the
// bytes appended since and still gives exactly what a fresh scan of the same bytes gives.
// Not thread-safe: one computation at a time.
class ClaudeProjectsParser
{
public:
    // `zoneId` names the time zone of the local days; empty for the system's.
    explicit ClaudeProjectsParser(std::string projectsPath, const Clock &clock = systemClock(), std::string zoneId = {});

    // None only when cancelled; whatever cannot be read is left out of the sums.
    std::optional<AgentUsageSummary> computeUsage(const std::atomic<bool> *cancel = nullptr);

    // Project folders (not hidden), sorted by name.
    std::vector<std::string> findProjectDirectories() const;
    // A project's ".jsonl" logs, then those one folder below, each listing sorted by name.
    std::vector<std::string> findLogFiles(const std::string &projectDirectory) const;

    // The last completed computation's totals per model, counted by the same rules; empty
    // after a cancelled one.
    ModelUsage modelUsage() const;

    const std::string &projectsPath() const { return m_projectsPath; }
    // Bytes read from logs by all computations so far.
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    struct FileCache
    {
        LogFileState state;
        // Counted lines of complete lines, each request id's first only.
        std::vector<ClaudeLogLine> lines;
        std::unordered_set<std::string> requestIds;
        // The unterminated last line, counted while it parses; read again when the file grows.
        std::optional<ClaudeLogLine> tail;
    };

    // False when the file is as the cache last saw it; none when cancelled.
    std::optional<bool> update(const std::string &path, FileCache &cache, const std::atomic<bool> *cancel);
    // Calls `count` with each counted line of the cached logs in listing order: the first
    // line of a request wins, across files as within them.
    template<typename Count> void forEachCounted(Count count) const;

    std::string m_projectsPath;
    const Clock &m_clock;
    std::string m_zoneId;
    std::map<std::string, FileCache> m_files;
    // The listing of the last completed computation.
    std::vector<std::string> m_listing;
    std::uint64_t m_bytesRead = 0;
    // The last result and the day it was made on: with no log changed since, it stands.
    std::optional<AgentUsageSummary> m_lastSummary;
    std::chrono::system_clock::time_point m_lastTodayStart;
};

} // namespace quillpane
