#include "agents/ClaudeProjectsParser.h"

#include "agents/LocalCalendar.h"
#include "agents/UsageSummaryBuilder.h"
#include "model/ConsoleLog.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace quillpane {

namespace fs = std::filesystem;

namespace {

// Entries of one folder, hidden ones skipped, sorted by name; `wanted` picks among them.
template<typename Wanted>
std::vector<std::string> listSorted(const std::string &folder, Wanted wanted, std::error_code &error)
{
    std::vector<std::string> out;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.'))
            continue;
        if (wanted(*it))
            out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool isDirectory(const fs::directory_entry &entry)
{
    std::error_code ignored;
    return entry.is_directory(ignored);
}

bool isLog(const fs::directory_entry &entry)
{
    std::error_code ignored;
    return entry.path().extension() == ".jsonl" && entry.is_regular_file(ignored);
}

} // namespace

ClaudeProjectsParser::ClaudeProjectsParser(std::string projectsPath, const Clock &clock, std::string zoneId)
    : m_projectsPath(std::move(projectsPath))
    , m_clock(clock)
    , m_zoneId(std::move(zoneId))
{
}

std::vector<std::string> ClaudeProjectsParser::findProjectDirectories() const
{
    std::error_code error;
    if (!fs::exists(m_projectsPath, error))
        return {};
    std::vector<std::string> folders = listSorted(m_projectsPath, isDirectory, error);
    if (error) {
        printLine("ClaudeProjectsParser: Error listing projects: " + error.message());
        return {};
    }
    return folders;
}

std::vector<std::string> ClaudeProjectsParser::findLogFiles(const std::string &projectDirectory) const
{
    std::error_code error;
    std::vector<std::string> files = listSorted(projectDirectory, isLog, error);
    if (error)
        files.clear();
    for (const std::string &sub : listSorted(projectDirectory, isDirectory, error)) {
        std::error_code subError;
        std::vector<std::string> more = listSorted(sub, isLog, subError);
        if (!subError)
            files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

std::optional<bool> ClaudeProjectsParser::update(const std::string &path, FileCache &cache,
                                                 const std::atomic<bool> *cancel)
{
    const std::optional<LogFileState> now = LogFileState::examine(path);
    if (!now) {
        cache = {};
        return true;
    }
    if (cache.state.unchangedIn(*now))
        return false;
    if (!cache.state.grewInto(*now, path))
        cache = {};
    const std::uint64_t from = cache.state.consumed;
    const auto result = LogLineReader::read(
        path, from, now->size,
        [&cache](std::string_view line) {
            std::optional<ClaudeLogLine> counted = ClaudeLogLine::parse(line);
            if (!counted)
                return;
            if (counted->requestId && !cache.requestIds.insert(*counted->requestId).second)
                return;
            cache.lines.push_back(std::move(*counted));
        },
        cancel);
    if (!result.completed) {
        // Lines already taken from an unfinished read would be taken twice: start over next time.
        cache = {};
        if (cancel && cancel->load())
            return std::nullopt;
        return true;
    }
    m_bytesRead += now->size - from;
    cache.state = *now;
    cache.state.markConsumed(path, result.consumed);
    cache.tail.reset();
    if (result.tail && !result.tail->empty()) {
        cache.tail = ClaudeLogLine::parse(*result.tail);
        if (cache.tail && cache.tail->requestId && cache.requestIds.contains(*cache.tail->requestId))
            cache.tail.reset();
    }
    return true;
}

template<typename Count> void ClaudeProjectsParser::forEachCounted(Count count) const
{
    std::unordered_set<std::string_view> seen;
    const auto once = [&](const ClaudeLogLine &line) {
        if (line.requestId && !seen.insert(*line.requestId).second)
            return;
        count(line);
    };
    for (const std::string &path : m_listing) {
        const FileCache &cache = m_files.at(path);
        for (const ClaudeLogLine &line : cache.lines)
            once(line);
        if (cache.tail)
            once(*cache.tail);
    }
}

ModelUsage ClaudeProjectsParser::modelUsage() const
{
    ModelUsage out;
    forEachCounted([&out](const ClaudeLogLine &line) { out[line.model].add(line.stats); });
    return out;
}

std::optional<AgentUsageSummary> ClaudeProjectsParser::computeUsage(const std::atomic<bool> *cancel)
{
    const LocalCalendar calendar(m_zoneId);
    const auto now = m_clock.now();
    UsageSummaryBuilder builder(calendar, now);
    const auto todayStart = calendar.startOfDay(now);

    std::vector<std::string> files;
    for (const std::string &folder : findProjectDirectories())
        for (std::string &file : findLogFiles(folder))
            files.push_back(std::move(file));

    // Logs that vanished drop out of the cache.
    std::map<std::string, FileCache> kept;
    bool changed = false;
    for (const std::string &path : files) {
        auto node = m_files.extract(path);
        changed = changed || node.empty();
        FileCache cache = node.empty() ? FileCache {} : std::move(node.mapped());
        const std::optional<bool> updated = update(path, cache, cancel);
        kept.emplace(path, std::move(cache));
        if (!updated) {
            kept.merge(m_files);
            m_files = std::move(kept);
            m_lastSummary.reset();
            m_listing.clear();
            return std::nullopt;
        }
        changed = changed || *updated;
    }
    changed = changed || !m_files.empty();
    m_files = std::move(kept);
    m_listing = std::move(files);
    if (!changed && m_lastSummary && m_lastTodayStart == todayStart)
        return m_lastSummary;

    forEachCounted([&builder](const ClaudeLogLine &line) { builder.add(line.stats, line.timestamp); });
    m_lastSummary = builder.finish();
    m_lastTodayStart = todayStart;
    return m_lastSummary;
}

} // namespace quillpane
