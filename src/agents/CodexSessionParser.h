#pragma once

#include "agents/AgentUsageStats.h"
#include "agents/CodexLogLine.h"
#include "agents/LogFileState.h"
#include "model/SystemClock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// Totals Codex CLI's token usage and cost from the session logs three folder levels below
// one "sessions" folder: per session the last cumulative total, priced under its last model,
// dated by its first dated token count. Keeps each log's running state between computations
// and reads only appended bytes. Not thread-safe: one computation at a time.
class CodexSessionParser
{
public:
    struct SessionUsage
    {
        AgentUsageStats stats;
        std::optional<std::chrono::system_clock::time_point> timestamp;
        // The model the session was priced under: its last one, or the default.
        std::string model;
        bool operator==(const SessionUsage &) const = default;
    };

    explicit CodexSessionParser(std::string sessionsPath, const Clock &clock = systemClock(), std::string zoneId = {});

    // None only when cancelled.
    std::optional<AgentUsageSummary> computeUsage(const std::atomic<bool> *cancel = nullptr);
    // Every ".jsonl" file exactly three folder levels down, hidden entries included, sorted.
    std::vector<std::string> findSessionFiles() const;
    // One session's usage from its state; none when it never had a token total.
    static std::optional<SessionUsage> sessionUsage(const CodexSessionState &state);
    // The last completed computation's totals per session model; empty after a cancelled one.
    ModelUsage modelUsage() const;

    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    struct FileCache
    {
        LogFileState state;
        // After the complete lines; the unterminated last line is applied to a copy.
        CodexSessionState session;
        std::optional<SessionUsage> usage;
    };

    bool update(const std::string &path, FileCache &cache, const std::atomic<bool> *cancel);

    std::string m_sessionsPath;
    const Clock &m_clock;
    std::string m_zoneId;
    std::map<std::string, FileCache> m_files;
    // The listing of the last completed computation.
    std::vector<std::string> m_listing;
    std::uint64_t m_bytesRead = 0;
};

} // namespace quillpane
