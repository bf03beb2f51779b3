#pragma once

#include "agents/AgentMessage.h"
#include "agents/AgentMetrics.h"
#include "model/SystemClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

class LocalCalendar;

// What an agent history watcher knows of its file: the messages read so far, how far it got,
// and the sessions seen at the last computation. Plain C++, no event loop; one operation at
// a time (the watcher runs them on its worker, in order).
//
// Lines are split at "\n" only; a line that is not valid UTF-8 or does not parse is skipped
// alone. An unterminated last piece is taken when it parses; otherwise it stays unconsumed
// and is read again, with what follows, next time.
class AgentHistoryLog
{
public:
    using Parser = std::function<std::optional<AgentMessage>(std::string_view line)>;

    struct Checkpoint
    {
        std::string projectName; // the project path's last component
        std::string projectPath;
        bool operator==(const Checkpoint &) const = default;
    };

    // One computation: the figures, the checkpoints new sessions ask for, and the state
    // they were computed from.
    struct Update
    {
        AgentMetrics metrics;
        std::vector<Checkpoint> checkpoints;
        std::uint64_t offset = 0;
        std::size_t messageCount = 0;
    };

    // `zoneId` is an IANA zone id, empty for the system's.
    AgentHistoryLog(Parser parser, const Clock &clock = systemClock(), std::string zoneId = {});

    // Appends of another file than this one are not followed: once set, readNew reads only
    // while the path still names the file with this device and inode.
    void follow(std::uint64_t device, std::uint64_t inode);

    // Replaces the messages by the whole file's; none (nothing changed) when it cannot be read.
    std::optional<Update> reload(const std::string &path, const std::atomic<bool> *cancel = nullptr);
    // Appends the messages of the bytes after the offset; none when there are none to read.
    std::optional<Update> readNew(const std::string &path, const std::atomic<bool> *cancel = nullptr);

    const std::vector<AgentMessage> &messages() const { return m_messages; }
    std::uint64_t offset() const { return m_offset; }

    // The activity figures of `messages` (file order) at `now` in `calendar`'s zone; usage
    // fields empty.
    static AgentMetrics computeMetrics(const std::vector<AgentMessage> &messages,
                                       std::chrono::system_clock::time_point now, const LocalCalendar &calendar);

private:
    // Reads [from, size): the messages and the offset reading got to; none when unreadable.
    std::optional<std::pair<std::vector<AgentMessage>, std::uint64_t>>
    read(const std::string &path, std::uint64_t from, std::uint64_t size, const std::atomic<bool> *cancel) const;
    Update update();

    Parser m_parser;
    const Clock &m_clock;
    std::string m_zoneId;
    std::vector<AgentMessage> m_messages;
    std::uint64_t m_offset = 0;
    std::optional<std::set<std::string>> m_previousSessionIds;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_followed;
};

} // namespace quillpane
