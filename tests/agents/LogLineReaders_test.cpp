/*
 * Checks that the ClaudeLogReader and CodexLogReader fast `read` and their `readStrict` take the
 * same lines and give the same values, and that `logline::containsAny` finds its needles. Two
 * helpers build well-formed lines into which each case splices usage fields or extra top-level
 * members. The table-driven tests read each line strictly, compare that result with the expected
 * value, and then require the fast read to match it. A randomized test mangles seed lines with
 * JSON-significant fragments and demands agreement on every result. The last test slides each
 * needle across filler text of every length below 100.
 */
#include "agents/ClaudeLogLine.h"
#include "agents/CodexLogLine.h"
#include "agents/LinePrefilter.h"
#include "model/Iso8601.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillpane;

namespace {

// A counted reply; `usage` and `extra` are spliced in as written.
std::string reply(const std::string &usage, const std::string &extra = {})
{
    // The extra members go into the top-level object right after requestId, and usage goes inside
    // message.usage with the model fixed. A case that passes requestId or sessionId in extra
    // therefore writes that key a second time, and the last value is the one the readers keep.
    return R"({"type":"assistant","timestamp":"2025-06-01T09:30:00.125Z","requestId":"req_1")" + extra +
           R"(,"message":{"model":"claude-sonnet-4-20250514","usage":{)" + usage + "}}}";
}

// Builds an event_msg line of type token_count whose fields sit under
// payload.info.total_token_usage; extra members are added at the top level after the type.
std::string tokenCount(const std::string &total, const std::string &extra = {})
{
    return R"({"timestamp":"2025-06-01T09:00:00Z","type":"event_msg")" + extra +
           R"(,"payload":{"type":"token_count","info":{"total_token_usage":{)" + total + "}}}}";
}

// One table row: a name for SCOPED_TRACE, the raw line, and the expected first token count.
struct ClaudeCase
{
    const char *name;
    std::string line;
    // Counted input tokens; -1 when the line does not count.
    std::int64_t input;
};

} // namespace

// The fast reader and the strict one must give the same answer on every line; the table holds
// the decoding rules and the places where the two JSON parsers differ on their own.
TEST(LogLineReaders, ClaudeFastAndStrictReadersAgreeOnEveryCase)
{
    // The count rows pin the accepted range: 9223372036854775807 is INT64_MAX and one more fails.
    // A number elsewhere in the line fails only when it does not fit a double at all, as 1e400
    // shows. In the nesting rows the arrays sit under the top-level object, so 1 + 511 gives 512
    // levels and passes, while 1 + 512 gives 513 and fails.
    const std::vector<ClaudeCase> cases {
        { "plain", reply(R"("input_tokens":5)"), 5 },
        { "missing counts are 0", reply(R"("output_tokens":2)"), 0 },
        { "null counts are 0", reply(R"("input_tokens":null)"), 0 },
        { "a count as text fails", reply(R"("input_tokens":"5")"), -1 },
        { "a count with a fraction fails", reply(R"("input_tokens":1.5)"), -1 },
        { "a whole count written as a decimal counts", reply(R"("input_tokens":5.0)"), 5 },
        { "exponent form counts", reply(R"("input_tokens":1e3)"), 1000 },
        { "largest count", reply(R"("input_tokens":9223372036854775807)"), INT64_MAX },
        { "a count past 64 bits fails", reply(R"("input_tokens":9223372036854775808)"), -1 },
        { "a number beyond any integer elsewhere is fine", reply(R"("input_tokens":7)", R"(,"n":123456789012345678901234567890)"), 7 },
        { "a huge negative number elsewhere is fine", reply(R"("input_tokens":7)", R"(,"n":-99999999999999999999)"), 7 },
        { "an infinite number fails", reply(R"("input_tokens":7)", R"(,"n":1e400)"), -1 },
        { "a key written twice counts with its last value", reply(R"("input_tokens":"x","input_tokens":8)"), 8 },
        { "the type written twice", R"({"type":"assistant","type":"user","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{}}})", -1 },
        { "the type escaped", R"({"type":"assist\u0061nt","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{"input_tokens":3}}})", 3 },
        { "a key escaped", R"({"typ\u0065":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{"input_tokens":3}}})", 3 },
        { "a byte order mark first", "\xEF\xBB\xBF" + reply(R"("input_tokens":4)"), 4 },
        { "a byte order mark after a space", " \xEF\xBB\xBF" + reply(R"("input_tokens":4)"), -1 },
        { "white space around and CR", " \t" + reply(R"("input_tokens":6)") + " \r", 6 },
        { "trailing text", reply(R"("input_tokens":6)") + " x", -1 },
        { "two objects", reply(R"("input_tokens":6)") + reply(R"("input_tokens":6)"), -1 },
        { "trailing comma", reply(R"("input_tokens":6,)"), -1 },
        { "a raw tab in a string", reply(R"("input_tokens":6)", ",\"t\":\"a\tb\""), -1 },
        { "a raw line separator in a string", reply(R"("input_tokens":6)", ",\"t\":\"a\u2028b\""), 6 },
        { "an escaped NUL", reply(R"("input_tokens":6)", R"(,"t":"\u0000")"), 6 },
        { "a surrogate pair", reply(R"("input_tokens":6)", R"(,"t":"\ud83d\ude00")"), 6 },
        { "a lone high surrogate", reply(R"("input_tokens":6)", R"(,"t":"\ud800")"), -1 },
        { "a lone low surrogate", reply(R"("input_tokens":6)", R"(,"t":"\udc00")"), -1 },
        { "a high surrogate and no low one", reply(R"("input_tokens":6)", R"(,"t":"\ud800\u0041")"), -1 },
        { "a bad hex escape", reply(R"("input_tokens":6)", R"(,"t":"\u12G4")"), -1 },
        { "an unknown escape", reply(R"("input_tokens":6)", R"(,"t":"\x")"), -1 },
        { "invalid UTF-8", reply(R"("input_tokens":6)", ",\"t\":\"\xff\""), -1 },
        { "an encoded surrogate", reply(R"("input_tokens":6)", ",\"t\":\"\xED\xA0\x80\""), -1 },
        { "an overlong encoding", reply(R"("input_tokens":6)", ",\"t\":\"\xC0\xAF\""), -1 },
        { "past U+10FFFF", reply(R"("input_tokens":6)", ",\"t\":\"\xF4\x90\x80\x80\""), -1 },
        { "a cut sequence", reply(R"("input_tokens":6)", ",\"t\":\"\xE2\x82\""), -1 },
        { "a noncharacter", reply(R"("input_tokens":6)", ",\"t\":\"\xEF\xBF\xBE\""), 6 },
        { "invalid UTF-8 outside strings", reply(R"("input_tokens":6)") + "\xff", -1 },
        { "a NUL byte after the object", reply(R"("input_tokens":6)") + std::string("\0x", 2), -1 },
        { "a year the clock cannot count", R"({"type":"assistant","timestamp":"4050-06-01T09:30:00Z","message":{"model":"m","usage":{}}})", -1 },
        { "bad literal", reply(R"("input_tokens":6)", R"(,"t":tru)"), -1 },
        { "leading zero", reply(R"("input_tokens":06)"), -1 },
        { "nested 512 deep", reply(R"("input_tokens":6)", R"(,"d":)" + std::string(511, '[') + std::string(511, ']')), 6 },
        { "nested 513 deep", reply(R"("input_tokens":6)", R"(,"d":)" + std::string(512, '[') + std::string(512, ']')), -1 },
        { "an array at the top", "[" + reply(R"("input_tokens":6)") + "]", -1 },
        { "empty", "", -1 },
        { "another type", R"({"type":"user","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{}},"x":"assistant"})", -1 },
        { "no type", R"({"timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{}},"x":"assistant"})", -1 },
        { "no model", R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"usage":{}}})", -1 },
        { "no usage", R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m"}})", -1 },
        { "no timestamp", R"({"type":"assistant","message":{"model":"m","usage":{}}})", -1 },
        { "timestamp without fraction", R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":{"model":"m","usage":{"input_tokens":2}}})", 2 },
        { "timestamp as a number", R"({"type":"assistant","timestamp":1748770200,"message":{"model":"m","usage":{}}})", -1 },
        { "timestamp in another form", R"({"type":"assistant","timestamp":"2025-06-01 09:30:00","message":{"model":"m","usage":{}}})", -1 },
        { "request id as a number", reply(R"("input_tokens":6)", R"(,"requestId":5)"), -1 },
        { "session id as an object", reply(R"("input_tokens":6)", R"(,"sessionId":{})"), -1 },
        { "service tier as a number", reply(R"("input_tokens":6,"service_tier":1)"), -1 },
        { "message as an array", R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":[]})", -1 },
        { "message null", R"({"type":"assistant","timestamp":"2025-06-01T09:30:00Z","message":null})", -1 },
    };
    // One reader serves every case, so each read follows the previous one on the same object.
    ClaudeLogReader reader;
    for (const ClaudeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ClaudeLogLine> strict = reader.readStrict(c.line);
        // counts[0] is compared with ClaudeCase::input, so a refused line compares as -1, the
        // table's marker for "does not count".
        EXPECT_EQ(strict ? strict->tokens.counts[0] : -1, c.input);
        // Copies, as what a read returns lasts only until the next read.
        const std::optional<std::string> strictModel = strict ? std::optional<std::string>(strict->model) : std::nullopt;
        // The fast read runs after the strict one, which is why the model is compared through the
        // strictModel copy and not through strict->model.
        const std::optional<ClaudeLogLine> fast = reader.read(c.line);
        // ASSERT ends the whole test at the first disagreement on acceptance, so strict is never
        // dereferenced below while empty.
        ASSERT_EQ(fast.has_value(), strict.has_value());
        if (fast) {
            EXPECT_EQ(fast->tokens, strict->tokens);
            EXPECT_EQ(std::string(fast->model), *strictModel);
        }
    }
}

// Each Codex row reduces a read to one string: the model when the line reports one, otherwise the
// input total, or "-" when the line is refused.
TEST(LogLineReaders, CodexFastAndStrictReadersAgreeOnEveryCase)
{
    struct Case
    {
        const char *name;
        std::string line;
        // The model told, the input total told, or neither ("-").
        std::string told;
    };
    // The rows show which parts of a line are checked. A malformed last_token_usage or a total
    // given as text refuses the whole line, and so does a turn_context whose info is not an
    // object. A timestamp that does not parse still leaves the line counted.
    const std::vector<Case> cases {
        { "token count", tokenCount(R"("input_tokens":5,"total_tokens":9)"), "5" },
        { "turn context", R"({"type":"turn_context","payload":{"cwd":"/p","model":"gpt-4o"}})", "gpt-4o" },
        { "turn context without model", R"({"type":"turn_context","payload":{"cwd":"/p"}})", "-" },
        { "turn context with a bad info", R"({"type":"turn_context","payload":{"model":"o1","info":[]}})", "-" },
        { "info null", R"({"type":"event_msg","payload":{"type":"token_count","info":null}})", "-" },
        { "no total", R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{}}}})", "-" },
        { "a bad last usage fails",
          R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{},"last_token_usage":{"input_tokens":"1"}}}})",
          "-" },
        { "total as text", tokenCount(R"("input_tokens":5,"total_tokens":"9")"), "-" },
        { "another event", R"({"type":"event_msg","payload":{"type":"agent_message","message":"token_count"}})", "-" },
        { "type escaped", R"({"type":"turn_c\u006fntext","payload":{"model":"o1"}})", "o1" },
        { "a number past 64 bits elsewhere", tokenCount(R"("input_tokens":5)", R"(,"n":18446744073709551616)"), "5" },
        { "a count past 64 bits", tokenCount(R"("input_tokens":18446744073709551615)"), "-" },
        { "invalid UTF-8", tokenCount(R"("input_tokens":5)", ",\"t\":\"\xC3\""), "-" },
        { "a NUL byte after the object", tokenCount(R"("input_tokens":5)") + std::string("\n\0", 2), "-" },
        { "a bad timestamp still counts",
          R"({"timestamp":"yesterday","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":5}}}})",
          "5" },
    };
    CodexLogReader reader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The model takes precedence. A taken line without a model is read through totalUsage
        // without a check, so every row that is taken must carry one or the other.
        const auto told = [](const std::optional<CodexLogLine> &line) -> std::string {
            if (!line)
                return "-";
            if (line->model)
                return std::string(*line->model);
            return std::to_string(line->totalUsage->input);
        };
        const std::string strict = told(reader.readStrict(c.line));
        EXPECT_EQ(strict, c.told);
        // The fast read is compared with the strict read, not with the table, so each row checks
        // both readers.
        EXPECT_EQ(told(reader.read(c.line)), strict);
    }
}

// Lines of both logs cut, spliced and sprinkled with bytes that matter to JSON: the fast
// reader must take exactly the lines the strict one takes, with the same values.
TEST(LogLineReaders, FastReaderAgreesWithTheStrictOneOnMangledLines)
{
    // The seeds are one counted reply and the two Codex forms, token_count and turn_context, so
    // each round starts from a line that one of the readers takes.
    const std::vector<std::string> seeds {
        reply(R"("input_tokens":12,"output_tokens":3,"cache_read_input_tokens":400)", R"(,"sessionId":"s","x":[1,2.5,{"y":null}])"),
        tokenCount(R"("input_tokens":5,"cached_input_tokens":2,"output_tokens":1)"),
        R"({"type":"turn_context","payload":{"cwd":"/p","model":"gpt-5"}})",
    };
    // These fragments alter structure, numbers, escapes, whitespace and UTF-8, and they include
    // the type words the readers match on. An edit can therefore break a line or leave it
    // acceptable.
    const std::string bytes[] = { "\"", "\\", "\\u", "\\ud800", "\\udc00", "{", "}", "[", "]", ",", ":", "0", "-", "1e", ".",
                                  "9999999999999999999999", "null", "true", " ", "\t", "\xEF\xBB\xBF", "\xC3", "\xE2\x80\xA8",
                                  "\x01", "assistant", "token_count", "turn_context" };
    // A fixed seed makes the 20000 rounds identical on every run, so a failure reproduces.
    std::mt19937 random(20260614);
    ClaudeLogReader claude;
    CodexLogReader codex;
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line = seeds[random() % std::size(seeds)];
        // Each round applies 1 to 3 edits.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // `at` may equal line.size(). There, insert appends, erase removes nothing and replace
            // only appends, as the standard string operations allow that offset.
            const std::size_t at = random() % (line.size() + 1);
            switch (random() % 3) {
            case 0:
                line.insert(at, bytes[random() % std::size(bytes)]);
                break;
            case 1:
                // Erases 0 to 3 bytes, fewer near the end of the line.
                line.erase(at, random() % 4);
                break;
            default:
                // Swaps a single byte for a whole fragment, which can change the line length.
                line.replace(at, 1, bytes[random() % std::size(bytes)]);
                break;
            }
        }
        // On failure the mangled line is printed, so the disagreement can be replayed as a table
        // case.
        SCOPED_TRACE(line);
        const std::optional<ClaudeLogLine> strictClaude = claude.readStrict(line);
        // The tokens are copied before the fast read on the same reader runs.
        const std::optional<TokenCounts> strictTokens =
            strictClaude ? std::optional<TokenCounts>(strictClaude->tokens) : std::nullopt;
        const std::optional<ClaudeLogLine> fastClaude = claude.read(line);
        ASSERT_EQ(fastClaude ? std::optional<TokenCounts>(fastClaude->tokens) : std::nullopt, strictTokens);
        const std::optional<CodexLogLine> strictCodex = codex.readStrict(line);
        const bool strictTold = strictCodex.has_value();
        // totalUsage is likewise copied before `codex.read` runs.
        const auto strictUsage = strictCodex ? strictCodex->totalUsage : std::nullopt;
        const std::optional<CodexLogLine> fastCodex = codex.read(line);
        ASSERT_EQ(fastCodex.has_value(), strictTold);
        ASSERT_EQ(fastCodex ? fastCodex->totalUsage : std::nullopt, strictUsage);
        // Each bool adds 0 or 1, so `taken` counts accepted lines from both readers, at most two
        // per round.
        taken += strictClaude.has_value() + strictTold;
    }
    // Enough mangled lines still decode for the agreement to mean something.
    EXPECT_GT(taken, 2000);
}

// The prefilter looks at many places at once: a needle must be found wherever it starts, at
// the ends of the text too, and a near miss must not count.
TEST(LinePrefilter, FindsEachNeedleAtEveryPlace)
{
    const std::vector<std::string_view> needles { "\"assistant\"", "\\u", "\"turn_context\"" };
    for (std::size_t length = 0; length < 100; ++length) {
        const std::string filler(length, 'a');
        // Filler made only of 'a' holds none of the needles, and the empty text at length 0 holds
        // none either.
        EXPECT_FALSE(logline::containsAny(filler, { needles[0], needles[1], needles[2] })) << length;
        for (const std::string_view needle : needles) {
            // `at` runs from 0 to length minus the needle size, so the needle is placed at the
            // very start and flush with the end.
            for (std::size_t at = 0; at + needle.size() <= length; ++at) {
                std::string text = filler;
                text.replace(at, needle.size(), needle);
                ASSERT_TRUE(logline::containsAny(text, { needles[0], needles[1], needles[2] })) << length << " " << at;
                // The needle must also be found when it is the only one asked for, not only inside
                // the three-needle list.
                ASSERT_TRUE(logline::containsAny(text, { needle })) << length << " " << at;
                // A middle byte changed: first and last still match, the whole does not.
                if (needle.size() > 2) {
                    // The first and last bytes still match here, so a check that compared only the
                    // ends would wrongly report a hit.
                    text[at + 1] = 'x';
                    ASSERT_FALSE(logline::containsAny(text, { needle })) << length << " " << at;
                    // Restoring the middle byte makes the next check differ from the needle in its
                    // last byte alone.
                    text[at + 1] = needle[1];
                }
                // The last byte changed.
                text[at + needle.size() - 1] = 'x';
                // No restore is needed here, because each placement starts from a fresh copy of
                // the filler.
                ASSERT_FALSE(logline::containsAny(text, { needle })) << length << " " << at;
            }
        }
    }
}
