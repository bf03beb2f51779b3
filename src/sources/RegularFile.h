#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quillpane {

// What reading a file the user named gave: its bytes, or why there are none.
struct RegularFileRead
{
    std::optional<std::string> bytes;
    std::string error;     // the system's description, or "Not a regular file"
    bool tooLarge = false; // over the caller's limit; `error` is empty then
};

// Reads the whole file, only when it is a regular file of at most `maxBytes`. Opening never
// waits (a FIFO would block a plain open), so a FIFO, a device such as /dev/zero, a socket or
// a folder gives an error instead. Blocks on the disk: call it off the main thread.
RegularFileRead readRegularFile(const std::string &path, std::size_t maxBytes);

} // namespace quillpane
