#include "agents/CodexSessionParser.h"

#include "agents/LocalCalendar.h"
#include "agents/LogFolder.h"
#include "agents/ModelPricing.h"
#include "agents/UsageScan.h"


namespace quillpane {

namespace {

// Calls visit(folder, name) for every log `levelsLeft` folder levels below `folder`, hidden
// entries included, each listing sorted; a listing that fails contributes nothing.
template<typename Visit> void collect(const LogFolder &folder, int levelsLeft, LogListings &listings, Visit &visit)
{
    std::vector<LogFolder::Entry> *entries = listings.entries(folder, true);
    if (!entries)
        return;
    for (LogFolder::Entry &entry : *entries) {
        if (levelsLeft > 0) {
            if (entry.directory)
                if (const std::optional<LogFolder> child = folder.child(entry.name))
                    collect(*child, levelsLeft - 1, listings, visit);
        } else if (LogFolder::isLogName(entry.name)) {
            visit(folder, entry);
        }
    }
}

// Codex's cost: reasoning tokens (in the cache-creation slot) at the output price, cached
// input (in the cache-read slot) at the cache-read price on top of the full input.
double codexPrice(std::string_view model, const AgentUsageStats &stats)
{
    return ModelPricing::openAIPricing(model).codexCost(stats.inputTokens, stats.cacheReadTokens, stats.outputTokens,
                                                        stats.cacheCreationTokens);
}

} // namespace

// What one read of a session log found, owned, so that reads may run on other threads.
struct CodexSessionParser::Batch
{
    LogFollowed::Status status = LogFollowed::Status::Unchanged;
    std::uint64_t bytesRead = 0;
    // The session after the complete lines, and with the unterminated last line too.
    CodexSessionState session;
    CodexSessionState withTail;
};

CodexSessionParser::CodexSessionParser(std::string sessionsPath, const Clock &clock, std::string zoneId)
    : m_sessionsPath(std::move(sessionsPath))
    , m_clock(clock)
    , m_zoneId(std::move(zoneId))
{
}

template<typename Visit> void CodexSessionParser::forEachSessionFile(LogListings &listings, Visit visit) const
{
    if (const std::optional<LogFolder> root = LogFolder::open(m_sessionsPath))
        collect(*root, 3, listings, visit);
}

std::vector<std::string> CodexSessionParser::findSessionFiles() const
{
    std::vector<std::string> files;
    LogListings listings;
    forEachSessionFile(listings, [&files](const LogFolder &folder, const LogFolder::Entry &entry) {
        files.push_back(folder.pathOf(entry.name));
    });
    return files;
}

void CodexSessionParser::uncount(FileCache &cache)
{
    if (cache.counted)
        m_totals.add(cache.counted->first, cache.counted->second, 1, -1);
    cache.counted.reset();
}

void CodexSessionParser::merge(FileCache &cache, Batch &batch, const LocalCalendar &calendar)
{
    if (batch.status == LogFollowed::Status::Unchanged)
        return;
    uncount(cache);
    if (batch.status != LogFollowed::Status::Read) {
        cache.session = {};
        return;
    }
    m_bytesRead += batch.bytesRead;
    cache.session = std::move(batch.session);
    const CodexSessionState &state = batch.withTail;
    // A session that never had a token total does not count, not even as a request.
    if (!state.lastUsage)
        return;
    const CodexLogLine::Usage &usage = *state.lastUsage;
    const std::int64_t day = state.date ? UsageTotals::dayOf(calendar, *state.date) : UsageTotals::kUndated;
    const UsageTotals::Bucket bucket = m_totals.bucket(day, state.model.value_or("gpt-5-codex"));
    const TokenCounts tokens { { usage.input, usage.output, usage.reasoningOutput, usage.cachedInput } };
    m_totals.add(bucket, tokens, 1, +1);
    cache.counted.emplace(bucket, tokens);
}

std::optional<AgentUsageSummary> CodexSessionParser::computeUsage(const std::atomic<bool> *cancel)
{
    const LocalCalendar calendar(m_zoneId);
    const auto now = m_clock.now();
    const bool first = m_files.empty();
    std::vector<LogRecords<FileCache>::Id> work;
    std::vector<std::optional<LogFileState>> examined;
    work.reserve(m_files.size());
    examined.reserve(m_files.size());
    m_files.beginListing();
    forEachSessionFile(m_listings, [&](const LogFolder &folder, LogFolder::Entry &entry) {
        work.push_back(m_files.list(folder, entry).first);
        examined.push_back(folder.examine(entry.name));
    });
    m_listings.sweep();
    // Sessions that vanished leave the sums.
    m_files.sweep([this](FileCache &cache) { uncount(cache); });
    bool cancelled = false;
    readLogs(
        work.size(), first ? m_threads : 1, [] { return std::make_unique<CodexLogReader>(); },
        [&](std::size_t i, std::unique_ptr<CodexLogReader> &reader) {
            Batch batch;
            // Only this thread touches this log's state and session while it reads.
            FileCache &cache = m_files[work[i]];
            const LogFollowed followed = followLog(
                m_files.path(work[i]), examined[i], cache.state,
                [&](bool fromStart) {
                    if (!fromStart)
                        batch.session = cache.session;
                },
                [&](std::string_view line) {
                    if (const std::optional<CodexLogLine> told = reader->read(line, true))
                        batch.session.apply(*told);
                },
                cancel);
            batch.status = followed.status;
            batch.bytesRead = followed.bytesRead;
            if (followed.status != LogFollowed::Status::Read)
                return batch;
            batch.withTail = batch.session;
            if (followed.tail && !followed.tail->empty())
                if (const std::optional<CodexLogLine> told = reader->read(*followed.tail))
                    batch.withTail.apply(*told);
            return batch;
        },
        [&](std::size_t i, Batch batch) {
            cancelled = cancelled || batch.status == LogFollowed::Status::Cancelled;
            merge(m_files[work[i]], batch, calendar);
        });
    m_complete = !cancelled && !(cancel && cancel->load());
    if (!m_complete)
        return std::nullopt;
    return m_totals.summary(calendar, now, codexPrice);
}

ModelUsage CodexSessionParser::modelUsage() const
{
    return m_complete ? m_totals.modelUsage(codexPrice) : ModelUsage {};
}

} // namespace quillpane
