#pragma once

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

} // namespace quillpane
