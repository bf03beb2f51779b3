// Agent log lines from arbitrary bytes. The fast readers of both agents must decide every line as
// the strict JSON reader does, whether the line lies at the end of its buffer or is followed by
// padding; and the prefilter that spares lines the parser must find exactly what a plain search
// finds, needles of any length and any place included.

#include "agents/ClaudeLogLine.h"
#include "agents/CodexLogLine.h"
#include "agents/LinePrefilter.h"
#include "agents/LogFileState.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quillpane;

namespace {

// A read's result points into the reader; these copies outlive the next read.
struct ClaudeCopy
{
    std::optional<std::string> requestId;
    std::chrono::system_clock::time_point timestamp;
    std::string model;
    TokenCounts tokens;
    bool operator==(const ClaudeCopy &) const = default;
};

std::optional<ClaudeCopy> copy(const std::optional<ClaudeLogLine> &line)
{
    if (!line)
        return std::nullopt;
    ClaudeCopy out { std::nullopt, line->timestamp, std::string(line->model), line->tokens };
    if (line->requestId)
        out.requestId = std::string(*line->requestId);
    return out;
}

struct CodexCopy
{
    std::optional<std::string> model;
    std::optional<CodexLogLine::Usage> totalUsage;
    std::optional<std::chrono::system_clock::time_point> timestamp;
    bool operator==(const CodexCopy &) const = default;
};

std::optional<CodexCopy> copy(const std::optional<CodexLogLine> &line)
{
    if (!line)
        return std::nullopt;
    CodexCopy out { std::nullopt, line->totalUsage, line->timestamp };
    if (line->model)
        out.model = std::string(*line->model);
    return out;
}

// The bytes after the line tempt a reader that runs past its end: quotes, braces, digits.
std::string padded(std::string_view line)
{
    std::string out(line);
    for (std::size_t i = 0; i < LogLineReader::kPaddingBytes; ++i)
        out.push_back("\"}]9,:\\ "[i % 8]);
    return out;
}

bool plainSearch(std::string_view text, const std::vector<std::string_view> &needles)
{
    for (const std::string_view needle : needles)
        if (text.find(needle) != std::string_view::npos)
            return true;
    return false;
}

void checkPrefilter(std::string_view text, std::string_view seed)
{
    // Needles of two to nine bytes, so matches can fall at every offset of the wide loops and
    // in their tails.
    std::vector<std::string_view> needles;
    for (std::size_t at = 0; at + 2 <= seed.size() && needles.size() < logline::kMaxNeedles; ) {
        const std::size_t length = std::min<std::size_t>(2 + static_cast<unsigned char>(seed[at]) % 8, seed.size() - at);
        if (length < 2)
            break;
        needles.push_back(seed.substr(at, length));
        at += length;
    }
    bool found = false;
    switch (needles.size()) {
    case 1: found = logline::containsAny(text, { needles[0] }); break;
    case 2: found = logline::containsAny(text, { needles[0], needles[1] }); break;
    case 3: found = logline::containsAny(text, { needles[0], needles[1], needles[2] }); break;
    case 4: found = logline::containsAny(text, { needles[0], needles[1], needles[2], needles[3] }); break;
    default: return;
    }
    if (found != plainSearch(text, needles))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    // Readers are made once, as the scanner keeps one per thread across lines.
    static ClaudeLogReader claude;
    static CodexLogReader codex;

    const auto claudeStrict = copy(claude.readStrict(line));
    if (copy(claude.read(line)) != claudeStrict)
        std::abort();
    const std::string claudePadded = padded(line);
    if (copy(claude.read(std::string_view(claudePadded).substr(0, size), true)) != claudeStrict)
        std::abort();

    const auto codexStrict = copy(codex.readStrict(line));
    if (copy(codex.read(line)) != codexStrict)
        std::abort();
    if (copy(codex.read(std::string_view(claudePadded).substr(0, size), true)) != codexStrict)
        std::abort();
    if (const auto read = codex.readStrict(line)) {
        CodexSessionState state;
        state.apply(*read);
    }

    // The first sixteen bytes give the needles, the rest is searched: found or not, as the
    // input has it.
    if (size > 16)
        checkPrefilter(line.substr(16), line.substr(0, 16));
    return 0;
}
