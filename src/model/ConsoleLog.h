#pragma once

#include <atomic>
#include <cstdio>
#include <string>

namespace quillpane {

// One line of the program's log on standard output, flushed at once so it is not held
// back behind a crash or a script's own output. One write, so lines from two threads never
// mix.
inline void printLine(const std::string &line)
{
    std::string text;
    text.reserve(line.size() + 1);
    text += line;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Routine lines (what started, what was saved) next to lines that report a problem: the
// program prints them only when asked to (--verbose); a test or tool that uses the library
// sees them all.
inline std::atomic<bool> &routineLinesShown()
{
    static std::atomic<bool> shown { true };
    return shown;
}

inline void printRoutineLine(const std::string &line)
{
    if (routineLinesShown().load(std::memory_order_relaxed))
        printLine(line);
}

} // namespace quillpane
