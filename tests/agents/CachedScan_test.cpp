/*
 * Property test for the incremental scans of ClaudeProjectsParser and CodexSessionParser. A parser
 * kept across many computeUsage calls must give exactly the summary a new parser gives for the
 * same bytes. claudeLine and codexLine produce random records of each kind. appendAndCompare
 * applies 300 random changes per seed to files under a LogTree: whole or half lines, cuts,
 * replacements, deletions and clock moves. After each change it compares the two summaries,
 * optionally with first scans spread over several threads.
 */
#include "LogTree.h"
#include "agents/ClaudeProjectsParser.h"
#include "agents/CodexSessionParser.h"
#include "fakes/FakeClock.h"
#include "model/Iso8601.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillpane;
using namespace std::chrono;

namespace {

// Lines of both kinds of log, dated around midnight so the clock passing it moves them
// between days; request ids repeat so which copy counts matters.
std::string claudeLine(std::mt19937 &random)
{
    // Ids 25 to 30 leave out the requestId field, so some records carry no id while others repeat
    // one.
    const int id = std::uniform_int_distribution(0, 30)(random);
    const int input = std::uniform_int_distribution(0, 5000)(random);
    const int minute = std::uniform_int_distribution(0, 59)(random);
    const bool hasId = id < 25;
    // The model is chosen by input % 4, so the model and the token counts vary together.
    const char *models[] = { "claude-sonnet-4-20250514", "claude-opus-4-5-20251101", "claude-3-5-haiku-x", "other" };
    // Odd minutes are dated 23:mm on the 1st and even minutes 00:mm on the 2nd, both in UTC, with
    // the minute padded to two digits below 10.
    return std::string(R"({"type":"assistant","timestamp":"2025-06-0)") + (minute % 2 ? "1T23:" : "2T00:") +
           (minute < 10 ? "0" : "") + std::to_string(minute) + R"(:00.25Z")" +
           (hasId ? R"(,"requestId":"r)" + std::to_string(id) + "\"" : std::string()) + R"(,"message":{"model":")" +
           models[input % 4] + R"(","usage":{"input_tokens":)" + std::to_string(input) +
           R"(,"output_tokens":3,"cache_read_input_tokens":)" + std::to_string(input / 3) + "}}}";
}

std::string codexLine(std::mt19937 &random)
{
    // Kind 0, a quarter of the draws, is a turn_context line that sets the model; the others are
    // token_count events with output tokens equal to input / 7.
    const int kind = std::uniform_int_distribution(0, 3)(random);
    if (kind == 0)
        return std::string(R"({"type":"turn_context","payload":{"model":")") +
               (std::uniform_int_distribution(0, 1)(random) ? "gpt-4o" : "o1-mini") + "\"}}";
    const int input = std::uniform_int_distribution(0, 90000)(random);
    const int minute = std::uniform_int_distribution(0, 59)(random);
    return std::string(R"({"timestamp":"2025-06-0)") + (minute % 2 ? "1T23:" : "2T00:") + (minute < 10 ? "0" : "") +
           std::to_string(minute) + R"(:00Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
           std::to_string(input) + R"(,"output_tokens":)" + std::to_string(input / 7) + "}}}}";
}

// Random appends, cuts and replacements; after each, a refresh of the long-lived parser must
// equal a fresh parser's scan of the same bytes.
template<typename Parser>
void appendAndCompare(const std::vector<std::string> &files, std::string (*line)(std::mt19937 &), unsigned seed,
                      int threads = 1)
{
    const LogTree tree;
    std::mt19937 random(seed);
    // 23:30 in Berlin is 21:30 UTC, so the records' UTC times fall between 01:00 and 02:59 local
    // time on the 2nd. Clock steps of 1 to 40 minutes then carry "now" past local midnight and on
    // toward them.
    FakeClock clock(*iso8601::parse("2025-06-01T23:30:00+02:00"));
    // The root is everything before the first slash, such as "projects" or "sessions"; every file
    // in the list must share it.
    const std::string root = files.front().substr(0, files.front().find('/'));
    Parser cached(tree.path(root), clock, "Europe/Berlin");
    cached.setFirstScanThreads(threads);
    // Mirrors each file's bytes as they should be on disk, so cuts can pick a length within the
    // real content.
    std::map<std::string, std::string> contents;

    for (int step = 0; step < 300; ++step) {
        const std::string &file = files[std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(random)];
        std::string &bytes = contents[file];
        // Ops 0 to 11 append a whole line (op 0 ends it with CR LF), 12 to 14 half a line, 15 cuts
        // the file, 16 replaces it, 17 moves the clock and 18 deletes it. Op 19, and ops 15 or 18
        // on an empty file, change nothing but still compare.
        const int op = std::uniform_int_distribution(0, 19)(random);
        if (op < 12) {
            const std::string added = line(random) + (op == 0 ? "\r\n" : "\n");
            tree.append(file, added);
            bytes += added;
        } else if (op < 15) {
            // Half a line now; the rest comes with a later append, or never.
            const std::string added = line(random);
            const std::string half = added.substr(0, added.size() / 2);
            tree.append(file, half);
            bytes += half;
        } else if (op == 15 && !bytes.empty()) {
            // The new length is anywhere from 0 to one byte short of the old one, so the cut often
            // lands mid-line.
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random));
            std::filesystem::resize_file(tree.path(file), bytes.size());
        } else if (op == 16) {
            bytes = line(random) + "\n" + line(random) + "\n";
            tree.replace(file, bytes);
        } else if (op == 17) {
            clock.current += minutes(std::uniform_int_distribution(1, 40)(random));
        } else if (op == 18 && !bytes.empty()) {
            std::filesystem::remove(tree.path(file));
            bytes.clear();
        }
        const std::optional<AgentUsageSummary> refreshed = cached.computeUsage();
        // A new parser with the same clock and thread count gives the reference result for this
        // step.
        Parser freshParser(tree.path(root), clock, "Europe/Berlin");
        freshParser.setFirstScanThreads(threads);
        const std::optional<AgentUsageSummary> fresh = freshParser.computeUsage();
        // Both scans must produce a summary; an empty result fails the step.
        ASSERT_TRUE(refreshed && fresh);
        // The message carries the seed, step, op and file needed to replay a failure.
        ASSERT_EQ(*refreshed, *fresh) << "seed " << seed << ", step " << step << ", op " << op << ", " << file;
    }
}

} // namespace

TEST(CachedScan, ClaudeRefreshEqualsAFreshScanAfterEveryChange)
{
    const std::vector<std::string> files { "projects/a/1.jsonl", "projects/a/2.jsonl", "projects/b/1.jsonl",
                                           "projects/b/sub/3.jsonl", "projects/0/new.jsonl" };
    for (unsigned seed : { 1u, 2u, 3u })
        appendAndCompare<ClaudeProjectsParser>(files, &claudeLine, seed);
}

TEST(CachedScan, CodexRefreshEqualsAFreshScanAfterEveryChange)
{
    const std::vector<std::string> files { "sessions/2025/06/01/a.jsonl", "sessions/2025/06/01/b.jsonl",
                                           "sessions/2025/06/02/c.jsonl" };
    for (unsigned seed : { 1u, 2u })
        appendAndCompare<CodexSessionParser>(files, &codexLine, seed);
}

// Fresh scans on four threads merge the logs in whatever order they finish; the name-order
// rule and the exact sums must make that invisible.
TEST(CachedScan, RefreshEqualsAFreshScanOnFourThreads)
{
    const std::vector<std::string> claude { "projects/a/1.jsonl", "projects/a/2.jsonl", "projects/b/1.jsonl",
                                            "projects/b/sub/3.jsonl", "projects/0/new.jsonl", "projects/c/4.jsonl" };
    // Four threads make the first scans merge files in varying order.
    for (unsigned seed : { 4u, 5u })
        appendAndCompare<ClaudeProjectsParser>(claude, &claudeLine, seed, 4);
    const std::vector<std::string> codex { "sessions/2025/06/01/a.jsonl", "sessions/2025/06/01/b.jsonl",
                                           "sessions/2025/06/02/c.jsonl", "sessions/2025/06/03/d.jsonl" };
    appendAndCompare<CodexSessionParser>(codex, &codexLine, 3, 4);
}
