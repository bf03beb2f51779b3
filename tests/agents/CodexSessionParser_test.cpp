/*
 * Checks how the Codex session parser turns a tree of JSONL session logs into usage totals,
 * per-day buckets and per-model figures. Each test writes logs through LogTree and fixes the clock
 * with FakeClock. It then calls computeUsage on the parser and, where checked, modelUsage or
 * findSessionFiles on the same parser. The helpers build the two kinds of line the parser reads: a
 * turn_context naming a model, and a token_count event carrying cumulative totals.
 */
#include "LogTree.h"
#include "agents/CodexSessionParser.h"
#include "fakes/FakeClock.h"
#include "model/Iso8601.h"

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

std::string turn(const std::string &model)
{
    return R"({"timestamp":"2025-06-01T08:00:00Z","type":"turn_context","payload":{"cwd":"/p","model":")" + model +
           "\"}}\n";
}

// Builds one token_count line. An empty timestamp drops the key altogether, and more is spliced
// into total_token_usage right after input_tokens. last_token_usage is always 1 input token, so
// expected sums such as 400 for s1 show that totals come from total_token_usage.
std::string tokens(std::int64_t input, const std::string &timestamp = "2025-06-01T09:00:00.5Z",
                   const std::string &more = {})
{
    std::string line = "{";
    if (!timestamp.empty())
        line += R"("timestamp":")" + timestamp + "\",";
    return line + R"("type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
           std::to_string(input) + more +
           R"(},"last_token_usage":{"input_tokens":1}}}})" "\n";
}

// Dereferences the parse result, so when must be a timestamp that iso8601::parse accepts.
FakeClock fixed(const char *when)
{
    return FakeClock(*iso8601::parse(when));
}

} // namespace

TEST(CodexSessionParser, LastTotalUnderLastModelDatedByFirstDatedCount)
{
    const LogTree tree;
    const std::string day = "sessions/2025/06/01/";
    tree.write(day + "s1.jsonl",
               turn("gpt-5") +
                   R"({"timestamp":"2025-06-01T08:30:00Z","type":"event_msg","payload":{"type":"token_count","info":null}})" "\n" +
                   tokens(100, "yesterday") + tokens(250) + turn("gpt-4o") +
                   tokens(400, "2025-06-02T00:10:00Z", R"(,"cached_input_tokens":40,"output_tokens":20,"reasoning_output_tokens":10)"));
    tree.write(day + "s2.jsonl", tokens(1000, ""));                            // no date: total only
    tree.write(day + "s3.jsonl", turn("o1") + R"({"type":"event_msg","payload":{"type":"token_count","info":{}}})" "\n" +
                                     R"({"type":"event_msg","payload":{"type":"agent_message","message":"hi"}})" "\n");
    // s4 gives three counts, yet its total stays 5000 below: neither later line, one with an
    // escaped byte in its note and one with output_tokens as a string, replaces the first.
    tree.write(day + "s4.jsonl", tokens(5000, "2025-05-31T23:50:00-01:00", R"(,"note":"a)" "\u2028" "b\"") +
                                     tokens(1 << 20, "2025-06-01T09:00:00Z", R"(,"note":")" "\xc0" "\"") +
                                     tokens(1 << 21, "2025-06-01T09:00:00Z", R"(,"output_tokens":"1")"));
    tree.write("sessions/.hidden/06/01/h.jsonl", tokens(2000, ""));           // hidden entries are read
    // The files from here on use distinct powers of two, and none appears in the expected totals.
    // Only .jsonl files, with that exact lowercase suffix, lying directly in a folder three levels
    // below sessions are read, as h.jsonl is.
    tree.write("sessions/top.jsonl", tokens(1 << 22));
    tree.write("sessions/2025/one.jsonl", tokens(1 << 23));
    tree.write("sessions/2025/06/two.jsonl", tokens(1 << 24));
    tree.write(day + "S5.JSONL", tokens(1 << 25));
    tree.write(day + "deeper/x.jsonl", tokens(1 << 26));

    // 12:00 at +02:00 is noon in Berlin on 2 June, so last7Days[5] holds 1 June, the day before.
    const FakeClock clock = fixed("2025-06-02T12:00:00+02:00");
    CodexSessionParser parser(tree.path("sessions"), clock, "Europe/Berlin");
    const auto summary = parser.computeUsage();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->total.inputTokens, 400 + 1000 + 5000 + 2000);
    // Four sessions count: s1, s2, s4 and h. s3 has no usable count and adds nothing.
    EXPECT_EQ(summary->total.requestCount, 4);
    // s1 is dated by its first parsable count, 09:00:00.5 UTC on 1 June: yesterday in Berlin,
    // with its final totals though its last count came after midnight. s4: 23:50 at -01:00 is
    // 02:50 on 1 June in Berlin.
    EXPECT_EQ(summary->last7Days[5].inputTokens, 400 + 5000);
    EXPECT_EQ(summary->last7Days[5].cacheReadTokens, 40);
    EXPECT_EQ(summary->last7Days[5].cacheCreationTokens, 10);
    // s1 on gpt-4o: 400 x 2.5 + 30 x 10 + 40 x 1.25; s4 on gpt-5-codex: 5000 x 2.5; per million.
    EXPECT_DOUBLE_EQ(summary->last7Days[5].totalCost, 0.00135 + 0.0125);
    // Nothing lands on 2 June: s1 is dated by its first count, and s2 and h carry no date.
    EXPECT_EQ(summary->today, AgentUsageStats {});
    EXPECT_EQ(summary->last7Days[5].requestCount, 2);
    const std::int64_t days = summary->last7Days[0].requestCount + summary->last7Days[1].requestCount +
                              summary->last7Days[2].requestCount + summary->last7Days[3].requestCount +
                              summary->last7Days[4].requestCount + summary->last7Days[6].requestCount;
    // s2 and h have no date, so they reach the totals but no day.
    EXPECT_EQ(days, 0);
    // s2 falls back to gpt-5-codex prices: 1000 x 2.5 per million.
    EXPECT_DOUBLE_EQ(summary->total.totalCost, 0.00135 + 0.0025 + 0.0125 + 0.005);

    // Each session under its last model; one that never named one under the default.
    const ModelUsage models = parser.modelUsage();
    // o1 is not listed, because s3 named it but had no count. gpt-4o comes from s1, whose later
    // turn replaced gpt-5, and gpt-5-codex covers s2, s4 and h, which named no model.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models.at("gpt-4o").inputTokens, 400);
    EXPECT_DOUBLE_EQ(models.at("gpt-4o").totalCost, 0.00135);
    EXPECT_EQ(models.at("gpt-5-codex").inputTokens, 1000 + 5000 + 2000);
    EXPECT_EQ(models.at("gpt-5-codex").requestCount, 3);
}

TEST(CodexSessionParser, TenSessionsAreTenRequests)
{
    const LogTree tree;
    for (int i = 0; i < 10; ++i)
        tree.write("sessions/2025/06/0" + std::to_string(i) + "/s.jsonl", tokens(1));
    const FakeClock clock = fixed("2025-06-01T12:00:00Z");
    CodexSessionParser parser(tree.path("sessions"), clock, "UTC");
    EXPECT_EQ(parser.computeUsage()->total.requestCount, 10);
    EXPECT_EQ(parser.findSessionFiles().size(), 10u);
}
