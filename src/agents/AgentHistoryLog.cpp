/*
 * Keeps an in-memory copy of an agent's history file and turns it into metrics. reload reads the
 * file from the start, readNew appends what lies beyond the stored byte offset, and both then call
 * update. update computes metrics over every message held and lists checkpoints for sessions new
 * since the previous update. follow pins the file identity that readNew accepts. computeMetrics is
 * static and depends only on its arguments.
 */
#include "agents/AgentHistoryLog.h"

#include "agents/LocalCalendar.h"
#include "agents/LogFileState.h"
#include "model/Text.h"

#include <map>

#include <sys/stat.h>

namespace quillpane {

namespace {

struct Session
{
    AgentTime earliest;
    AgentTime latest;
    std::int64_t count = 0;
    // Points into the messages vector of computeMetrics, so it is valid only during that call; it
    // ends as the last message in file order that named a project.
    const std::optional<std::string> *lastProject = nullptr;
};

// The last component of a project path, as a folder name ("/a/b/" gives "b").
std::string lastComponent(std::string path)
{
    // Trailing slashes go but a lone "/" stays: "/" returns "/", and "b" with no slash returns
    // "b".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

} // namespace

AgentHistoryLog::AgentHistoryLog(Parser parser, const Clock &clock, std::string zoneId)
    : m_parser(std::move(parser))
    , m_clock(clock)
    , m_zoneId(std::move(zoneId))
{
}

void AgentHistoryLog::follow(std::uint64_t device, std::uint64_t inode)
{
    // Once set, readNew gives nothing for a file with another device or inode, such as one
    // replaced under the same path.
    m_followed = std::make_pair(device, inode);
}

std::optional<std::pair<std::vector<AgentMessage>, std::uint64_t>>
AgentHistoryLog::read(const std::string &path, std::uint64_t from, std::uint64_t size,
                      const std::atomic<bool> *cancel) const
{
    std::vector<AgentMessage> messages;
    // Returns whether the line gave a message; the reader's callback ignores that, but the tail
    // check below uses it.
    const auto take = [&](std::string_view line) {
        // A bad line costs only itself: the bytes after it still count.
        if (line.empty() || !text::isValidUtf8(line))
            return false;
        std::optional<AgentMessage> message = m_parser(line);
        if (!message)
            return false;
        messages.push_back(std::move(*message));
        return true;
    };
    LogLineReader::Result result =
        LogLineReader::read(path, from, size, [&](std::string_view line) { take(line); }, cancel);
    // A cancelled or failed read changes nothing: the caller keeps its messages and offset.
    if (!result.completed)
        return std::nullopt;
    // Example: from 100, ended lines totalling 80 bytes and a 10-byte tail that parses give offset
    // 190; a tail that does not parse leaves 180.
    std::uint64_t offset = result.consumed;
    // A whole line not yet ended is taken; half a line waits for the rest of it.
    if (result.tail && !result.tail->empty() && take(*result.tail))
        offset += result.tail->size();
    return std::make_pair(std::move(messages), offset);
}

std::optional<AgentHistoryLog::Update> AgentHistoryLog::reload(const std::string &path,
                                                               const std::atomic<bool> *cancel)
{
    struct stat info
    {
    };
    // A missing path, or one that is not a regular file, yields nothing and keeps the old state.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    auto read = this->read(path, 0, static_cast<std::uint64_t>(info.st_size), cancel);
    if (!read)
        return std::nullopt;
    // Replaces everything held; reload does not check the followed identity.
    m_messages = std::move(read->first);
    m_offset = read->second;
    return update();
}

std::optional<AgentHistoryLog::Update> AgentHistoryLog::readNew(const std::string &path,
                                                                const std::atomic<bool> *cancel)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (m_followed && (static_cast<std::uint64_t>(info.st_dev) != m_followed->first ||
                       static_cast<std::uint64_t>(info.st_ino) != m_followed->second))
        return std::nullopt;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A file cut below the offset shows nothing new until it grows past it again.
    if (size <= m_offset)
        return std::nullopt;
    auto read = this->read(path, m_offset, size, cancel);
    // No progress, e.g. only part of a line appended, counts as nothing new.
    if (!read || read->second == m_offset)
        return std::nullopt;
    m_messages.insert(m_messages.end(), std::make_move_iterator(read->first.begin()),
                      std::make_move_iterator(read->first.end()));
    m_offset = read->second;
    return update();
}

AgentHistoryLog::Update AgentHistoryLog::update()
{
    Update out;
    const LocalCalendar calendar(m_zoneId);
    out.metrics = computeMetrics(m_messages, m_clock.now(), calendar);

    // The first message of each session, in file order.
    std::map<std::string, const AgentMessage *> firsts;
    // emplace keeps the first message seen for each session id.
    for (const AgentMessage &message : m_messages)
        firsts.emplace(message.sessionId, &message);
    std::set<std::string> all;
    for (const auto &[id, first] : firsts)
        all.insert(id);
    // The first update only records the ids; checkpoints come from later updates, for new sessions
    // whose first message names a project.
    if (m_previousSessionIds) {
        for (const auto &[id, first] : firsts) {
            if (!m_previousSessionIds->contains(id) && first->project)
                out.checkpoints.push_back({ lastComponent(*first->project), *first->project });
        }
    }
    m_previousSessionIds = std::move(all);
    out.offset = m_offset;
    out.messageCount = m_messages.size();
    return out;
}

AgentMetrics AgentHistoryLog::computeMetrics(const std::vector<AgentMessage> &messages,
                                             std::chrono::system_clock::time_point now,
                                             const LocalCalendar &calendar)
{
    AgentMetrics metrics;
    const AgentTime nowTime(now);
    // dayStarts holds seven local midnights, index 0 six days ago and index 6 today; each bucket
    // ends at the next midnight, and today's ends at now.
    const auto todayStart = calendar.startOfDay(now);
    std::vector<AgentTime> dayStarts;
    for (int i = -6; i <= 0; ++i)
        dayStarts.emplace_back(calendar.addDays(todayStart, i));
    const AgentTime today(todayStart);

    std::map<std::string, Session> sessions;
    std::set<std::string_view> todaySessions;
    for (const AgentMessage &message : messages) {
        // Map keys stay in place, so todaySessions can hold views of them.
        const auto [it, added] = sessions.try_emplace(message.sessionId);
        Session &session = it->second;
        if (added) {
            session.earliest = session.latest = message.timestamp;
        } else {
            session.earliest = std::min(session.earliest, message.timestamp);
            session.latest = std::max(session.latest, message.timestamp);
        }
        ++session.count;
        if (message.project)
            session.lastProject = &message.project;

        // Timestamps in the future count as today, but in no day of the chart.
        if (message.timestamp >= today) {
            ++metrics.todayMessageCount;
            todaySessions.insert(it->first);
        }
        // A timestamp at or past now lands in no bucket, and neither does one before the first
        // midnight.
        for (std::size_t i = 0; i < dayStarts.size(); ++i) {
            const AgentTime end = i + 1 < dayStarts.size() ? dayStarts[i + 1] : nowTime;
            if (message.timestamp >= dayStarts[i] && message.timestamp < end) {
                ++metrics.last7DaysCounts[i];
                break;
            }
        }
    }
    metrics.todaySessionCount = static_cast<std::int64_t>(todaySessions.size());

    // The current session is the one with the latest message strictly within the last 30 minutes;
    // on equal latest times the first session id in sort order wins.
    const AgentTime cutoff = nowTime - std::chrono::duration<double>(1800.0);
    const std::pair<const std::string, Session> *current = nullptr;
    for (const auto &entry : sessions) {
        if (entry.second.latest > cutoff && (!current || entry.second.latest > current->second.latest))
            current = &entry;
    }
    if (current) {
        metrics.currentSessionId = current->first;
        metrics.currentSessionMessageCount = current->second.count;
        metrics.currentSessionStartTime = current->second.earliest;
        metrics.lastActivityTime = current->second.latest;
        // currentProject is the last project that session named, in file order.
        if (current->second.lastProject)
            metrics.currentProject = *current->second.lastProject;
    } else if (!messages.empty()) {
        // The last line of the file, which need not be the latest in time.
        metrics.lastActivityTime = messages.back().timestamp;
    }
    return metrics;
}

} // namespace quillpane
