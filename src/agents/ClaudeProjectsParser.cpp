/*
 * Totals Claude Code usage incrementally. Each computeUsage lists every log, drops the records of
 * logs no longer listed, reads each log's new bytes into an owned Batch, and merges each batch
 * into the RequestIndex, which settles which line holds each request id, and into UsageTotals,
 * which keep sums per bucket of day and model. Every File remembers the index entries and
 * anonymous sums its lines added, so a vanished, cancelled or restarted log can be taken back out
 * exactly. The unterminated last line is kept apart and taken back when the log grows. A cancelled
 * computation leaves m_complete false, hiding modelUsage until a full one completes.
 */
#include "agents/ClaudeProjectsParser.h"

#include "agents/ClaudeLogLine.h"
#include "agents/LocalCalendar.h"
#include "agents/LogFolder.h"
#include "agents/ModelPricing.h"
#include "agents/UsageScan.h"
#include "model/ConsoleLog.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace quillpane {

namespace {

// Prices one bucket's sums under the model's Claude pricing; UsageTotals calls it for the summary
// and for modelUsage.
double claudePrice(std::string_view model, const AgentUsageStats &stats)
{
    return ModelPricing::claudePricing(model).claudeCost(stats.inputTokens, stats.outputTokens, stats.cacheReadTokens,
                                                         stats.cacheCreationTokens);
}

// Stored in idLength for a line without a request id; an empty id still counts as present.
constexpr std::uint32_t kNoId = UINT32_MAX;

} // namespace

struct ClaudeProjectsParser::File
{
    // Sorts as the listing does: project, its own logs before its sub-folders', then by name.
    std::string order;
    // Passed to followLog with each read, together with the state the listing found.
    LogFileState state;
    // Its lines held by the index, the unterminated last line's included.
    std::vector<RequestIndex::Entry> entries;
    // What its lines without a request id add, per bucket.
    std::vector<std::pair<UsageTotals::Bucket, UsageTotals::Sums>> anonymous;
    // What the unterminated last line counted; taken back when the log grows.
    RequestIndex::Entry tailEntry = RequestIndex::kNone;
    // A last line without request id: its bucket and counts, kept out of `anonymous` so drop can
    // subtract it alone.
    std::optional<std::pair<UsageTotals::Bucket, TokenCounts>> tailAnonymous;
};

// What one read of a log found, owned, so that reads may run on other threads.
struct ClaudeProjectsParser::Batch
{
    struct Line
    {
        // Offsets into `ids` rather than views, because what the reader returns is valid only
        // until its next read.
        std::uint32_t idStart = 0;
        std::uint32_t idLength = kNoId;
        // Index into `models`.
        std::uint32_t model = 0;
        std::int64_t day = 0;
        TokenCounts tokens;
    };
    LogFollowed::Status status = LogFollowed::Status::Unchanged;
    // Set by followLog when it reads the log from its start, which makes merge drop all the log
    // held before.
    bool fromStart = false;
    std::uint64_t bytesRead = 0;
    std::vector<Line> lines;
    // The unterminated last line, counted provisionally until the log grows.
    std::optional<Line> tail;
    // The request ids and model names the lines point into.
    std::string ids;
    std::vector<std::string> models;
};

ClaudeProjectsParser::ClaudeProjectsParser(std::string projectsPath, const Clock &clock, std::string zoneId)
    : m_projectsPath(std::move(projectsPath))
    , m_clock(clock)
    , m_zoneId(std::move(zoneId))
    , m_index(m_totals, [this](std::uint32_t a, std::uint32_t b) { return m_files[a].order < m_files[b].order; })
{
}

ClaudeProjectsParser::~ClaudeProjectsParser() = default;

namespace {

bool isLog(const LogFolder::Entry &entry)
{
    return entry.regular && LogFolder::isLogName(entry.name);
}

// Calls visit(folder, sub, name) for each log of a project: its own, then those one folder
// below, each listing sorted by name, hidden entries skipped; `sub` is empty for its own.
template<typename Visit> void forEachLog(const LogFolder &project, LogListings &listings, Visit visit)
{
    std::vector<LogFolder::Entry> *entries = listings.entries(project, false);
    if (!entries)
        return;
    for (LogFolder::Entry &entry : *entries)
        if (isLog(entry))
            visit(project, std::string_view(), entry);
    // A second pass over the same listing puts all of a project's own logs before any
    // sub-folder's.
    for (const LogFolder::Entry &sub : *entries) {
        if (!sub.directory)
            continue;
        const std::optional<LogFolder> folder = project.child(sub.name);
        // A sub-folder that cannot be opened or listed is skipped without a message.
        std::vector<LogFolder::Entry> *below = folder ? listings.entries(*folder, false) : nullptr;
        if (below)
            for (LogFolder::Entry &entry : *below)
                if (isLog(entry))
                    visit(*folder, std::string_view(sub.name), entry);
    }
}

} // namespace

template<typename Visit> void ClaudeProjectsParser::forEachProject(LogListings &listings, Visit visit) const
{
    int error = 0;
    const std::optional<LogFolder> root = LogFolder::open(m_projectsPath, &error);
    const std::vector<LogFolder::Entry> *entries = root ? listings.entries(*root, false, &error) : nullptr;
    if (!entries) {
        // A folder that is not there yet is no error.
        if (error != ENOENT)
            printLine("ClaudeProjectsParser: Error listing projects: " + std::generic_category().message(error));
        return;
    }
    // Only folders are projects; plain files in the projects folder are ignored.
    for (const LogFolder::Entry &entry : *entries)
        if (entry.directory)
            visit(*root, entry.name);
}

std::vector<std::string> ClaudeProjectsParser::findProjectDirectories() const
{
    std::vector<std::string> out;
    // A listing of its own, so these lookups leave m_listings, which computations keep, untouched.
    LogListings listings;
    forEachProject(listings, [&out](const LogFolder &root, const std::string &name) { out.push_back(root.pathOf(name)); });
    return out;
}

std::vector<std::string> ClaudeProjectsParser::findLogFiles(const std::string &projectDirectory) const
{
    std::vector<std::string> out;
    LogListings listings;
    if (const std::optional<LogFolder> project = LogFolder::open(projectDirectory))
        forEachLog(*project, listings, [&out](const LogFolder &folder, std::string_view, const LogFolder::Entry &entry) {
            out.push_back(folder.pathOf(entry.name));
        });
    return out;
}

std::vector<ClaudeProjectsParser::Listed> ClaudeProjectsParser::listLogs()
{
    std::vector<Listed> out;
    out.reserve(m_files.size());
    // Together with m_files.sweep in computeUsage, records not listed this time are dropped.
    m_files.beginListing();
    forEachProject(m_listings, [&](const LogFolder &root, const std::string &name) {
        const std::optional<LogFolder> project = root.child(name);
        if (!project)
            return;
        forEachLog(*project, m_listings, [&](const LogFolder &folder, std::string_view sub, LogFolder::Entry &entry) {
            const auto [id, added] = m_files.list(folder, entry);
            // Sorts as listed: by project, its own logs before those below, by folder, by name.
            if (added)
                m_files[id].order = project->path() + '\0' + (sub.empty() ? '0' : '1') + std::string(sub) + '\0' + entry.name;
            // examine gives the log's present state, which read compares with the stored one.
            out.push_back(Listed { id, folder.examine(entry.name) });
        });
    });
    m_listings.sweep();
    return out;
}

void ClaudeProjectsParser::read(const std::string &path, File &file, const std::optional<LogFileState> &now,
                                Batch &batch,
                                ClaudeLogReader &reader, const LocalCalendar &calendar,
                                const std::atomic<bool> *cancel) const
{
    // Copies the request id and model out of the reader's views into the batch before the next
    // read invalidates them.
    const auto take = [&](std::string_view text, bool padded) -> std::optional<Batch::Line> {
        const std::optional<ClaudeLogLine> line = reader.read(text, padded);
        if (!line)
            return std::nullopt;
        Batch::Line out;
        if (line->requestId) {
            out.idStart = static_cast<std::uint32_t>(batch.ids.size());
            out.idLength = static_cast<std::uint32_t>(line->requestId->size());
            batch.ids.append(*line->requestId);
        }
        const auto model = std::find(batch.models.begin(), batch.models.end(), line->model);
        // Taken before the append, so a new model gets index models.size(): with models ["m1"], a
        // line of "m2" gets 1 and is then appended.
        out.model = static_cast<std::uint32_t>(model - batch.models.begin());
        if (model == batch.models.end())
            batch.models.emplace_back(line->model);
        out.day = UsageTotals::dayOf(calendar, line->timestamp);
        out.tokens = line->tokens;
        return out;
    };
    const LogFollowed followed = followLog(
        path, now, file.state, [&batch](bool fromStart) { batch.fromStart = fromStart; },
        [&](std::string_view text) {
            // Complete lines are parsed where they lie (padded); the tail below is read unpadded.
            if (std::optional<Batch::Line> line = take(text, true))
                batch.lines.push_back(*line);
        },
        cancel);
    batch.status = followed.status;
    batch.bytesRead = followed.bytesRead;
    // An empty tail is no line.
    if (followed.tail && !followed.tail->empty())
        batch.tail = take(*followed.tail, false);
}

void ClaudeProjectsParser::drop(File &file, bool tailOnly)
{
    if (file.tailEntry != RequestIndex::kNone) {
        // Held last, so it is the last entry of the log.
        m_index.remove(file.tailEntry);
        // The tail entry was pushed last, so pop_back removes exactly it.
        file.entries.pop_back();
        file.tailEntry = RequestIndex::kNone;
    }
    if (file.tailAnonymous) {
        // The last argument is the sign: this subtracts one line's counts, matching the +1 of
        // merge.
        m_totals.add(file.tailAnonymous->first, file.tailAnonymous->second, 1, -1);
        file.tailAnonymous.reset();
    }
    // A log that grew without restarting keeps its complete lines; only the provisional last line
    // is taken back.
    if (tailOnly)
        return;
    for (const RequestIndex::Entry entry : file.entries)
        m_index.remove(entry);
    file.entries.clear();
    for (const auto &[bucket, sums] : file.anonymous)
        m_totals.add(bucket, sums, -1);
    file.anonymous.clear();
}

void ClaudeProjectsParser::merge(std::uint32_t id, Batch &batch)
{
    File &file = m_files[id];
    // Unchanged leaves everything; Gone and Cancelled remove all the log added.
    switch (batch.status) {
    case LogFollowed::Status::Unchanged:
        return;
    case LogFollowed::Status::Gone:
    case LogFollowed::Status::Cancelled:
        drop(file, false);
        return;
    case LogFollowed::Status::Read:
        // Read from its start drops everything; otherwise only the tail.
        drop(file, !batch.fromStart);
        break;
    }
    m_bytesRead += batch.bytesRead;
    const auto apply = [&](const Batch::Line &line, bool tail) {
        const UsageTotals::Bucket bucket = m_totals.bucket(line.day, batch.models[line.model]);
        if (line.idLength != kNoId) {
            const std::string_view requestId(batch.ids.data() + line.idStart, line.idLength);
            const RequestIndex::Entry entry = m_index.add(requestId, id, bucket, line.tokens);
            // When add yields kNone the file records nothing, so drop has nothing to take back for
            // this line.
            if (entry == RequestIndex::kNone)
                return;
            file.entries.push_back(entry);
            if (tail)
                file.tailEntry = entry;
            return;
        }
        // Lines without request id bypass the index and go straight into the sums.
        m_totals.add(bucket, line.tokens, 1, +1);
        if (tail) {
            file.tailAnonymous.emplace(bucket, line.tokens);
            return;
        }
        // Anonymous sums are kept per bucket, found by linear search and created on first use.
        auto it = std::find_if(file.anonymous.begin(), file.anonymous.end(),
                               [bucket](const auto &sums) { return sums.first == bucket; });
        if (it == file.anonymous.end())
            it = file.anonymous.insert(file.anonymous.end(), { bucket, {} });
        it->second.add(line.tokens, 1, +1);
    };
    for (const Batch::Line &line : batch.lines)
        apply(line, false);
    if (batch.tail)
        apply(*batch.tail, true);
}

ModelUsage ClaudeProjectsParser::modelUsage() const
{
    // A cancelled last computation yields empty usage rather than partial sums.
    return m_complete ? m_totals.modelUsage(claudePrice) : ModelUsage {};
}

std::optional<AgentUsageSummary> ClaudeProjectsParser::computeUsage(const std::atomic<bool> *cancel)
{
    const LocalCalendar calendar(m_zoneId);
    const auto now = m_clock.now();
    // No records yet means the first computation, the only one read on m_threads.
    const bool first = m_files.empty();

    const std::vector<Listed> listing = listLogs();
    // Logs that vanished leave the sums.
    m_files.sweep([this](File &file) { drop(file, false); });

    bool cancelled = false;
    // Each reading thread gets its own reader, which allows one per thread, and its own calendar.
    struct Reading
    {
        explicit Reading(const std::string &zoneId)
            : calendar(zoneId)
        {
        }
        ClaudeLogReader reader;
        LocalCalendar calendar;
    };
    readLogs(
        listing.size(), first ? m_threads : 1, [this] { return std::make_unique<Reading>(m_zoneId); },
        [&](std::size_t i, std::unique_ptr<Reading> &reading) {
            Batch batch;
            read(m_files.path(listing[i].file), m_files[listing[i].file], listing[i].now, batch, reading->reader,
                 reading->calendar, cancel);
            return batch;
        },
        [&](std::size_t i, Batch batch) {
            // One cancelled log marks the whole computation cancelled; merging still continues so
            // each batch is applied.
            cancelled = cancelled || batch.status == LogFollowed::Status::Cancelled;
            merge(listing[i].file, batch);
        });
    // The flag is checked again because a cancel after the last log finished leaves no Cancelled
    // batch.
    m_complete = !cancelled && !(cancel && cancel->load());
    if (!m_complete)
        return std::nullopt;
    return m_totals.summary(calendar, now, claudePrice);
}

} // namespace quillpane
