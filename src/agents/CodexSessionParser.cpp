#include "agents/CodexSessionParser.h"

#include "agents/LocalCalendar.h"
#include "agents/ModelPricing.h"
#include "agents/UsageSummaryBuilder.h"

#include <algorithm>
#include <filesystem>

namespace quillpane {

namespace fs = std::filesystem;

namespace {

// One level of a folder, hidden entries included, sorted; failures contribute nothing.
std::vector<fs::directory_entry> entries(const fs::path &folder)
{
    std::vector<fs::directory_entry> out;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        out.push_back(*it);
    if (error)
        out.clear();
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.path() < b.path(); });
    return out;
}

bool isDirectory(const fs::directory_entry &entry)
{
    std::error_code ignored;
    return entry.is_directory(ignored);
}

void collect(const fs::path &folder, int levelsLeft, std::vector<std::string> &out)
{
    for (const fs::directory_entry &entry : entries(folder)) {
        if (levelsLeft > 0) {
            if (isDirectory(entry))
                collect(entry.path(), levelsLeft - 1, out);
        } else if (entry.path().extension() == ".jsonl") {
            out.push_back(entry.path().string());
        }
    }
}

} // namespace

CodexSessionParser::CodexSessionParser(std::string sessionsPath, const Clock &clock, std::string zoneId)
    : m_sessionsPath(std::move(sessionsPath))
    , m_clock(clock)
    , m_zoneId(std::move(zoneId))
{
}

std::vector<std::string> CodexSessionParser::findSessionFiles() const
{
    std::vector<std::string> files;
    std::error_code error;
    if (!fs::exists(m_sessionsPath, error))
        return files;
    collect(m_sessionsPath, 3, files);
    return files;
}

std::optional<CodexSessionParser::SessionUsage> CodexSessionParser::sessionUsage(const CodexSessionState &state)
{
    if (!state.lastUsage)
        return std::nullopt;
    const CodexLogLine::Usage &usage = *state.lastUsage;
    SessionUsage out;
    out.model = state.model.value_or("gpt-5-codex");
    out.stats.inputTokens = usage.input;
    out.stats.outputTokens = usage.output;
    out.stats.cacheCreationTokens = usage.reasoningOutput;
    out.stats.cacheReadTokens = usage.cachedInput;
    out.stats.totalCost = ModelPricing::openAIPricing(out.model)
                              .codexCost(usage.input, usage.cachedInput, usage.output, usage.reasoningOutput);
    out.stats.requestCount = 1;
    out.timestamp = state.date;
    return out;
}

bool CodexSessionParser::update(const std::string &path, FileCache &cache, const std::atomic<bool> *cancel)
{
    const std::optional<LogFileState> now = LogFileState::examine(path);
    if (!now) {
        cache = {};
        return true;
    }
    if (cache.state.unchangedIn(*now))
        return true;
    if (!cache.state.grewInto(*now, path))
        cache = {};
    const std::uint64_t from = cache.state.consumed;
    const auto result = LogLineReader::read(
        path, from, now->size,
        [&cache](std::string_view line) {
            if (const std::optional<CodexLogLine> told = CodexLogLine::parse(line))
                cache.session.apply(*told);
        },
        cancel);
    if (!result.completed) {
        cache = {};
        return !(cancel && cancel->load());
    }
    m_bytesRead += now->size - from;
    cache.state = *now;
    cache.state.markConsumed(path, result.consumed);
    CodexSessionState withTail = cache.session;
    if (result.tail && !result.tail->empty())
        if (const std::optional<CodexLogLine> told = CodexLogLine::parse(*result.tail))
            withTail.apply(*told);
    cache.usage = sessionUsage(withTail);
    return true;
}

std::optional<AgentUsageSummary> CodexSessionParser::computeUsage(const std::atomic<bool> *cancel)
{
    const LocalCalendar calendar(m_zoneId);
    UsageSummaryBuilder builder(calendar, m_clock.now());
    const std::vector<std::string> files = findSessionFiles();

    std::map<std::string, FileCache> kept;
    for (const std::string &path : files) {
        auto node = m_files.extract(path);
        FileCache cache = node.empty() ? FileCache {} : std::move(node.mapped());
        const bool finished = update(path, cache, cancel);
        kept.emplace(path, std::move(cache));
        if (!finished) {
            kept.merge(m_files);
            m_files = std::move(kept);
            m_listing.clear();
            return std::nullopt;
        }
    }
    m_files = std::move(kept);
    m_listing = files;

    for (const std::string &path : files)
        if (const auto &usage = m_files.at(path).usage)
            builder.add(usage->stats, usage->timestamp);
    return builder.finish();
}

ModelUsage CodexSessionParser::modelUsage() const
{
    ModelUsage out;
    for (const std::string &path : m_listing)
        if (const auto &usage = m_files.at(path).usage)
            out[usage->model].add(usage->stats);
    return out;
}

} // namespace quillpane
