/*
 * Reads a whole file into one string, but only when it is a regular file no larger than maxBytes.
 * The size is checked once from fstat and again while reading, since the file may grow. The two
 * helpers close the descriptor on every early return and build the failure results.
 */
#include "sources/RegularFile.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillpane {

namespace {

RegularFileRead failed(int fd, std::string error)
{
    if (fd >= 0)
        ::close(fd);
    return RegularFileRead { std::nullopt, std::move(error), false };
}

RegularFileRead tooLarge(int fd)
{
    ::close(fd);
    return RegularFileRead { std::nullopt, {}, true };
}

} // namespace

RegularFileRead readRegularFile(const std::string &path, std::size_t maxBytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(-1, std::strerror(errno));
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return failed(fd, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return failed(fd, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    // The first check uses the size fstat reports, so an oversized file is rejected before any
    // byte is read.
    if (info.st_size > static_cast<off_t>(maxBytes))
        return tooLarge(fd);
    std::string bytes;
    // This reserve is only a hint; the read loop below still enforces the limit byte by byte.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, 64 * 1024> buffer {};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            // The file may grow while it is read; the limit holds all the same.
            if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
                return tooLarge(fd);
            bytes.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return failed(fd, std::strerror(errno));
        }
    }
    ::close(fd);
    return RegularFileRead { std::move(bytes), {}, false };
}

} // namespace quillpane
