#pragma once

#include <cstdio>
#include <string>

namespace quillpane {

// One line of the program's log on standard output, flushed at once so it is not held
// back behind a crash or a script's own output.
inline void printLine(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace quillpane
