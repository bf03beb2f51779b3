/*
 * Tests ClaudeProjectsParser, which scans .jsonl logs under a projects folder and sums usage from
 * assistant lines. The sums come as a total, today, a seven-day series and per-model stats. Each
 * test writes files into a LogTree, fixes the clock with FakeClock, sets the zone to "UTC" and
 * calls computeUsage(), which gives nullopt when its cancel flag is set. One parser keeps what it
 * has read between calls: a later scan reads only appended bytes, and a file rewritten in place is
 * read whole again.
 */
#include "LogTree.h"
#include "agents/ClaudeProjectsParser.h"
#include "agents/ModelPricing.h"
#include "fakes/FakeClock.h"
#include "model/Iso8601.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// One assistant line with the given input count, one output token and a sonnet model. extra is
// spliced in as further top-level members, so it must begin with a comma.
std::string reply(std::int64_t input, const std::string &extra = {}, const std::string &timestamp = "2025-06-01T09:30:00.125Z")
{
    return R"({"type":"assistant","timestamp":")" + timestamp + R"(","sessionId":"s")" + extra +
           R"(,"message":{"model":"claude-sonnet-4-20250514","content":[{"type":"text","text":"ok"}],)"
           R"("usage":{"input_tokens":)" +
           std::to_string(input) + R"(,"output_tokens":1,"service_tier":"standard"}}})";
}

std::string withId(const std::string &id)
{
    return R"(,"requestId":")" + id + "\"";
}

FakeClock fixed(const char *when)
{
    // The parse result is dereferenced unchecked, so callers must pass valid times.
    return FakeClock(*iso8601::parse(when));
}

} // namespace

// Input counts are powers of two, so the total tells exactly which lines counted; the lines
// that must not count carry 1024 or more.
TEST(ClaudeProjectsParser, CountsEachReplyOnceAndOnlyTheRightLinesAndFiles)
{
    // Counted: 1 (r1), 2, 2, the null-input line (0 input, 7 output), 8, 16, 32 from a.jsonl, 64
    // from b.jsonl (its r1 repeats a.jsonl's and is dropped) and 128 from sub/c.jsonl. That is 9
    // requests and 8 + 7 output tokens. The deeper folder, the top-level file, the upper-case
    // extension, hidden names, .json, and p2's repeat of r2 add nothing.
    const LogTree tree;
    tree.write("projects/p1/a.jsonl",
               reply(1, withId("r1")) + "\n" +
                   reply(1024, withId("r1")) + "\n" +                       // repeat in the same file
                   reply(2) + "\n" + reply(2) + "\n" +                      // no request id: both count
                   R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"usage":{"input_tokens":2048}}})" "\n" +
                   R"({"type":"user","timestamp":"2025-06-01T09:30:00Z","message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":4096}}})" "\n" +
                   R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{"input_tokens":"8192"}}})" "\n" +
                   R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{"input_tokens":null,"output_tokens":7}}})" "\n" +
                   reply(8, {}, "2025-06-01T09:30:00Z") + "\n" +            // no fraction
                   reply(16384, {}, "1748770200") + "\n" +                  // neither form
                   reply(32768, R"(,"requestId":5)") + "\n" +               // wrong type
                   "\n\n" + reply(16, R"(,"note":"a)" "\u2028" "b\u0085c\"") + "\n" + // raw separators
                   reply(65536, R"(,"note":"torn )" "\xff\xfe" "write\"") + "\n" +     // invalid UTF-8
                   reply(32) + "\r\n");
    tree.write("projects/p1/b.jsonl", reply(131072, withId("r1")) + "\n" + reply(64, withId("r2")) + "\n");
    tree.write("projects/p1/sub/c.jsonl", reply(128)); // unterminated last line counts
    tree.write("projects/p1/sub/deeper/d.jsonl", reply(1 << 18) + "\n");
    tree.write("projects/top.jsonl", reply(1 << 19) + "\n");
    tree.write("projects/p1/E.JSONL", reply(1 << 20) + "\n");
    tree.write("projects/p1/.hidden.jsonl", reply(1 << 21) + "\n");
    tree.write("projects/p1/notes.json", reply(1 << 22) + "\n");
    tree.write("projects/.hidden/x.jsonl", reply(1 << 23) + "\n");
    tree.write("projects/p2/x.jsonl", reply(1 << 24, withId("r2")) + "\n");

    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser parser(tree.path("projects"), clock, "UTC");
    const auto summary = parser.computeUsage();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->total.inputTokens, 1 + 2 + 2 + 8 + 16 + 32 + 64 + 128);
    EXPECT_EQ(summary->total.outputTokens, 8 + 7);
    EXPECT_EQ(summary->total.requestCount, 9);
    // Every counted line falls on 2025-06-01 UTC, the clock's day, so today and the last slot of
    // last7Days both equal the total.
    EXPECT_EQ(summary->today, summary->total);
    EXPECT_EQ(summary->last7Days[6], summary->total);

    // Listing p1 gives a.jsonl, b.jsonl and sub/c.jsonl in that order; deeper/d.jsonl is not
    // returned.
    const auto files = parser.findLogFiles(tree.path("projects/p1"));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], tree.path("projects/p1/a.jsonl"));
    EXPECT_EQ(files[2], tree.path("projects/p1/sub/c.jsonl"));
}

TEST(ClaudeProjectsParser, PricesEachLineByItsModel)
{
    const LogTree tree;
    tree.write("projects/p/a.jsonl",
               R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"model":"claude-sonnet-4-20250514",)"
               R"("usage":{"input_tokens":1000,"output_tokens":500,"cache_read_input_tokens":2000,"cache_creation_input_tokens":100}}})" "\n"
               R"({"type":"assistant","timestamp":"2025-05-31T23:59:00Z","message":{"model":"claude-opus-4-1-20250805",)"
               R"("usage":{"output_tokens":1000000}}})" "\n");
    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser parser(tree.path("projects"), clock, "UTC");
    const auto summary = parser.computeUsage();
    ASSERT_TRUE(summary);
    // The sonnet line is today and priced with its cache reads and writes; cacheReadTokens and
    // cacheCreationTokens are summed separately.
    EXPECT_DOUBLE_EQ(summary->today.totalCost, 0.010878);
    // The opus line falls on 2025-05-31, one slot before today, and its 1,000,000 output tokens
    // cost 75.0.
    EXPECT_DOUBLE_EQ(summary->last7Days[5].totalCost, 75.0);
    EXPECT_EQ(summary->today.cacheReadTokens, 2000);
    EXPECT_EQ(summary->today.cacheCreationTokens, 100);
}

TEST(ClaudeProjectsParser, ModelTotalsFollowTheSameRulesAndSumToTheTotal)
{
    // Lines carry a requestId and input only, so requestCount counts the first copy of each id.
    const auto line = [](const std::string &model, std::int64_t input, const std::string &id) {
        return R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","requestId":")" + id +
               R"(","message":{"model":")" + model + R"(","usage":{"input_tokens":)" + std::to_string(input) + "}}}\n";
    };
    const LogTree tree;
    // Listing order puts top-level logs before a subfolder's, unlike plain path order, so the
    // repeat in b.jsonl is the first copy of r2 and the one under sub/ is dropped.
    tree.write("projects/p/sub/a.jsonl", line("opus", 1024, "r2") + line("haiku", 4, "r3"));
    tree.write("projects/p/b.jsonl", line("opus", 1, "r1") + line("sonnet", 2, "r1") + line("sonnet", 8, "r2"));
    // Counted: opus 1 (r1) and sonnet 8 (r2) from b.jsonl, haiku 4 (r3) from sub/a.jsonl, opus 16
    // (r4) from q. The sonnet r1, the opus r2 under sub/ and the haiku r3 in q are repeats. This
    // gives opus 17 over 2 requests.
    tree.write("projects/q/c.jsonl", line("haiku", 2048, "r3") + line("opus", 16, "r4"));

    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser parser(tree.path("projects"), clock, "UTC");
    // There is no model usage before the first scan.
    EXPECT_TRUE(parser.modelUsage().empty());
    const auto summary = parser.computeUsage();
    ASSERT_TRUE(summary);
    const ModelUsage models = parser.modelUsage();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models.at("opus").inputTokens, 1 + 16);
    EXPECT_EQ(models.at("opus").requestCount, 2);
    EXPECT_EQ(models.at("sonnet").inputTokens, 8);
    EXPECT_EQ(models.at("haiku").inputTokens, 4);
    AgentUsageStats sum;
    for (const auto &[model, stats] : models)
        sum.add(stats);
    EXPECT_EQ(sum.inputTokens, summary->total.inputTokens);
    EXPECT_EQ(sum.requestCount, summary->total.requestCount);

    // The flag is set before the call, so the scan stops at once. The earlier per-model figures
    // are cleared rather than kept.
    const std::atomic<bool> cancel { true };
    tree.append("projects/p/b.jsonl", line("opus", 32, "r5"));
    EXPECT_EQ(parser.computeUsage(&cancel), std::nullopt);
    EXPECT_TRUE(parser.modelUsage().empty());
}

TEST(ClaudeProjectsParser, MissingOrEmptyFolderGivesZeroSummary)
{
    const LogTree tree;
    const FakeClock missingClock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser missing(tree.path("projects"), missingClock, "UTC");
    // A missing folder and one holding only an empty file both give the default summary, not
    // nullopt.
    EXPECT_EQ(missing.computeUsage(), AgentUsageSummary {});
    tree.write("projects/p/empty.jsonl", "");
    const FakeClock emptyClock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser empty(tree.path("projects"), emptyClock, "UTC");
    EXPECT_EQ(empty.computeUsage(), AgentUsageSummary {});
}

TEST(ClaudeProjectsParser, RefreshReadsOnlyAppendedBytes)
{
    const LogTree tree;
    const std::string first = reply(1, withId("a")) + "\n";
    tree.write("projects/p/a.jsonl", first);
    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser parser(tree.path("projects"), clock, "UTC");
    ASSERT_TRUE(parser.computeUsage());
    // bytesRead stays at first.size() on an unchanged second scan, so nothing is read again. After
    // the append it grows by exactly second.size().
    EXPECT_EQ(parser.bytesRead(), first.size());
    ASSERT_TRUE(parser.computeUsage());
    EXPECT_EQ(parser.bytesRead(), first.size());
    const std::string second = reply(2, withId("b")) + "\n";
    tree.append("projects/p/a.jsonl", second);
    const auto summary = parser.computeUsage();
    EXPECT_EQ(parser.bytesRead(), first.size() + second.size());
    // The first line's 1 is kept from the earlier read and the appended 2 is added, giving 3.
    EXPECT_EQ(summary->total.inputTokens, 3);
}

TEST(ClaudeProjectsParser, CancelledScanGivesNothingAndTheNextOneIsWhole)
{
    const LogTree tree;
    tree.write("projects/p/a.jsonl", reply(1) + "\n");
    tree.write("projects/p/b.jsonl", reply(2) + "\n");
    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser parser(tree.path("projects"), clock, "UTC");
    const std::atomic<bool> cancel { true };
    // The cancelled scan must leave nothing behind, so the next scan counts both files: 1 + 2.
    EXPECT_EQ(parser.computeUsage(&cancel), std::nullopt);
    const auto summary = parser.computeUsage();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->total.inputTokens, 3);
}

TEST(ClaudeProjectsParser, FileRewrittenInPlaceAndLongerIsReadAgainWhole)
{
    const LogTree tree;
    tree.write("projects/p/a.jsonl", reply(1, withId("a")) + "\n");
    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    ClaudeProjectsParser parser(tree.path("projects"), clock, "UTC");
    ASSERT_EQ(parser.computeUsage()->total.inputTokens, 1);
    // Same inode, more bytes, but not an append: the old line is gone.
    tree.write("projects/p/a.jsonl", reply(20, withId("b")) + "\n" + reply(300, withId("c")) + "\n");
    // Only the new lines count, 20 + 300, and the old 1 is gone.
    EXPECT_EQ(parser.computeUsage()->total.inputTokens, 320);
}
