#pragma once

#include <string>
#include <vector>

namespace quillpane::test {

// The whole lines of captured output, in order; a last line without its "\n" is left out.
inline std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace quillpane::test
