/*
 * Tracks one append-only log between scans: examineAt records a file's device, inode, size and
 * modification time, and followLog compares them with the stored LogFileState to do nothing,
 * resume at the consumed offset or reread from the start. LogLineReader::read streams the chosen
 * range in chunks and splits it at line breaks. markConsumed then stores the offset reached
 * together with the bytes just before it, which grewInto rereads to confirm the file was only
 * appended to.
 */
#include "agents/LogFileState.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

std::optional<LogFileState> LogFileState::examine(const std::string &path)
{
    return examineAt(AT_FDCWD, path.c_str());
}

// fstatat with no flags follows a symbolic link, and anything but a regular file gives none.
// consumed and seam stay empty until markConsumed fills them.
std::optional<LogFileState> LogFileState::examineAt(int folder, const char *name)
{
    struct stat info {};
    if (::fstatat(folder, name, &info, 0) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    LogFileState state;
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.size = static_cast<std::uint64_t>(info.st_size);
    state.mtimeNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return state;
}

namespace {

constexpr std::uint64_t kSeamBytes = 32;

std::string readAt(const std::string &path, std::uint64_t offset, std::uint64_t length);

class FileHandle
{
public:
    explicit FileHandle(const std::string &path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Opens the path afresh for each call and returns fewer than `length` bytes when the open fails or
// the file ends early; pread is retried after EINTR.
std::string readAt(const std::string &path, std::uint64_t offset, std::uint64_t length)
{
    const FileHandle file(path);
    std::string out(length, '\0');
    std::size_t got = 0;
    while (file.fd() >= 0 && got < length) {
        const ssize_t n = ::pread(file.fd(), out.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

} // namespace

bool LogFileState::unchangedIn(const LogFileState &now) const
{
    return now.device == device && now.inode == inode && now.size == size && now.mtimeNs == mtimeNs;
}

bool LogFileState::grewInto(const LogFileState &now, const std::string &path) const
{
    if (now.device != device || now.inode != inode || now.size <= size)
        return false;
    // Rereads the seam at its old place: with consumed 100 and a 32-byte seam, bytes 68 to 99 must
    // still match, else the file is reread from the start.
    return readAt(path, consumed - seam.size(), seam.size()) == seam;
}

void LogFileState::markConsumed(const std::string &path, std::uint64_t offset)
{
    consumed = offset;
    // Near the start fewer bytes exist: at offset 10 the seam is bytes 0 to 9.
    const std::uint64_t length = std::min(offset, kSeamBytes);
    seam = readAt(path, offset - length, length);
}

LogLineReader::Result LogLineReader::read(const std::string &path, std::uint64_t from, std::uint64_t size,
                                          const std::function<void(std::string_view)> &onLine,
                                          const std::atomic<bool> *cancel)
{
    Result result;
    result.consumed = from;
    const FileHandle file(path);
    if (file.fd() < 0)
        return result;
    // No bigger than the read, so that a refresh of one appended line stays small.
    const std::size_t chunkBytes = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, size - std::min(from, size)));
    // Left uninitialised: only what pread wrote is looked at, the padding only read past.
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunkBytes + kPaddingBytes);
    // The start of a line cut by a chunk end; `overlong` once it passed the limit. Its
    // capacity keeps the padding behind the line.
    std::string pending;
    bool overlong = false;
    std::uint64_t offset = from;
    while (offset < size) {
        // Checked before each chunk; a cancelled read returns with completed false, and lines
        // handed over before it stay handed over.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return result;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, size - offset));
        const ssize_t got = ::pread(file.fd(), chunk.get(), want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // shorter than listed (truncated meanwhile): what was read stands
        std::string_view data(chunk.get(), static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
        while (!data.empty()) {
            const std::size_t newline = data.find('\n');
            // A chunk ending mid-line leaves the line's start in pending while the total stays
            // within kMaxLineBytes; beyond that the line is marked overlong and pending's memory
            // is released.
            if (newline == std::string_view::npos) {
                if (!overlong && pending.size() + data.size() <= kMaxLineBytes) {
                    pending.reserve(pending.size() + data.size() + kPaddingBytes);
                    pending.append(data);
                } else {
                    overlong = true;
                    std::string().swap(pending);
                }
                break;
            }
            const std::string_view piece = data.substr(0, newline);
            if (!overlong) {
                // A line wholly inside the chunk is handed over in place, since the chunk buffer
                // holds kPaddingBytes past its end.
                if (pending.empty()) {
                    onLine(piece);
                } else if (pending.size() + piece.size() <= kMaxLineBytes) {
                    pending.reserve(pending.size() + piece.size() + kPaddingBytes);
                    pending.append(piece);
                    onLine(pending);
                }
            }
            pending.clear();
            overlong = false;
            data.remove_prefix(newline + 1);
            // offset is already past the whole chunk, so subtracting what remains gives the
            // position after this break: a 10-byte chunk at 0 with a break at index 3 gives 4.
            result.consumed = offset - data.size();
        }
    }
    result.completed = true;
    // An overlong unterminated tail gives none; otherwise tail holds the bytes after the last
    // break, empty when the range ended on one.
    if (!overlong)
        result.tail = std::move(pending);
    return result;
}

LogFollowed followLog(const std::string &path, LogFileState &state, const std::function<void(bool fromStart)> &start,
                      const std::function<void(std::string_view)> &onLine, const std::atomic<bool> *cancel)
{
    return followLog(path, LogFileState::examine(path), state, start, onLine, cancel);
}

LogFollowed followLog(const std::string &path, const std::optional<LogFileState> &now, LogFileState &state,
                      const std::function<void(bool fromStart)> &start,
                      const std::function<void(std::string_view)> &onLine, const std::atomic<bool> *cancel)
{
    LogFollowed out;
    if (!now) {
        state = {};
        out.status = LogFollowed::Status::Gone;
        return out;
    }
    if (state.unchangedIn(*now))
        return out;
    // A new inode, a size that is not larger, or a changed seam makes the read start again at
    // offset 0.
    const bool fromStart = !state.grewInto(*now, path);
    if (fromStart)
        state = {};
    start(fromStart);
    const std::uint64_t from = state.consumed;
    LogLineReader::Result result = LogLineReader::read(path, from, now->size, onLine, cancel);
    if (!result.completed) {
        // Lines already handed over would be handed over twice: start over next time.
        state = {};
        // Only a set cancel flag reports Cancelled; a file that could not be opened reports Gone.
        out.status = cancel && cancel->load() ? LogFollowed::Status::Cancelled : LogFollowed::Status::Gone;
        return out;
    }
    // now carries no consumed offset or seam, so markConsumed must follow to record them.
    state = *now;
    state.markConsumed(path, result.consumed);
    out.status = LogFollowed::Status::Read;
    out.tail = std::move(result.tail);
    // Counted from the listed size: from 1000 to a size of 1500 gives 500, even if pread stopped
    // short.
    out.bytesRead = now->size - from;
    return out;
}

} // namespace quillpane
