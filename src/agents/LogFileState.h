#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// Where a scan of one append-only log stopped, and how to tell whether the file changed since.
struct LogFileState
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    // Bytes up to and including the last line break read; what follows is the unterminated tail.
    std::uint64_t consumed = 0;
    // The bytes just before `consumed`: a file rewritten in place, or a new file on a reused
    // inode, shows itself there even when it only grew.
    std::string seam;

    bool operator==(const LogFileState &) const = default;

    // The identity and size of `path` now; none when it cannot be examined.
    static std::optional<LogFileState> examine(const std::string &path);
    // The same for `name` in the folder open as `folder` (AT_FDCWD: the working folder).
    static std::optional<LogFileState> examineAt(int folder, const char *name);
    // True when `now` is the same file as before, unchanged.
    bool unchangedIn(const LogFileState &now) const;
    // True when `now` is this file with bytes appended, so reading can resume at `consumed`.
    bool grewInto(const LogFileState &now, const std::string &path) const;
    // Records how far reading got, with the seam before it.
    void markConsumed(const std::string &path, std::uint64_t offset);
};

// What following one log found since the last time.
struct LogFollowed
{
    enum class Status {
        Unchanged, // nothing read: the same file, the same size and time
        Read,      // the lines handed over, then `tail`
        Gone,      // missing, not a regular file, or unreadable: nothing of it counts
        Cancelled, // stopped between chunks: nothing of it counts
    };
    Status status = Status::Unchanged;
    std::optional<std::string> tail;
    std::uint64_t bytesRead = 0;
};

// Reads what is new in one append-only log since `state`: the bytes appended, or the whole
// file when it was replaced, cut or rewritten in place. Before the first line `start` is told
// which (true: from the start, so whatever the caller holds of the file is void; false: the
// lines continue after the last one handed over, and only the previous tail is void). After
// Gone or Cancelled the caller drops all it holds of the file, lines handed over included;
// `state` then starts over.
LogFollowed followLog(const std::string &path, LogFileState &state, const std::function<void(bool fromStart)> &start,
                      const std::function<void(std::string_view)> &onLine, const std::atomic<bool> *cancel);
// The same with the log examined already (by its listing): `now` is none when it is gone.
LogFollowed followLog(const std::string &path, const std::optional<LogFileState> &now, LogFileState &state,
                      const std::function<void(bool fromStart)> &start,
                      const std::function<void(std::string_view)> &onLine, const std::atomic<bool> *cancel);

// Streams a log in bounded chunks and splits it at "\n" only: Unicode line and paragraph
// separators written raw inside JSON strings stay part of their line, and a CR before the LF
// is JSON white space. A line longer than kMaxLineBytes is skipped whole, so a runaway line
// cannot hold unbounded memory.
class LogLineReader
{
public:
    static constexpr std::size_t kChunkBytes = 1 << 20;
    static constexpr std::size_t kMaxLineBytes = 16 << 20;
    // Every line handed over is followed by at least this many readable bytes, so a parser
    // that reads ahead in wide blocks can take it in place.
    static constexpr std::size_t kPaddingBytes = 64;

    struct Result
    {
        bool completed = false;      // false: unreadable or cancelled
        std::uint64_t consumed = 0;  // offset just past the last "\n" within [from, size)
        std::optional<std::string> tail; // the bytes after it up to size, when short enough
    };

    // Reads [from, size) of `path`, handing each complete line (without its "\n") to onLine.
    // `cancel` is looked at between chunks.
    static Result read(const std::string &path, std::uint64_t from, std::uint64_t size,
                       const std::function<void(std::string_view)> &onLine, const std::atomic<bool> *cancel);
};

} // namespace quillpane
