/*
 * Tests CardSource: decoding the current push and pull forms plus several older keys, writing back
 * only the current form, and deriving an AI agent tracker id from a push identifier. It also
 * checks the order of allPullModes and exact lookup of FileWatchParsingMode raw names.
 */
#include "model/Json.h"
#include "model/records/CardSource.h"
#include "model/records/FileWatchParsingMode.h"

#include <gtest/gtest.h>

using namespace quillpane;

// An object with no known key, or with remote in any form, reads as an HTTP pull. fileWatch reads
// as a file pull whatever its value. localPush becomes push, and aiAgent becomes a push whose
// identifier is "ai-" plus the trackerId.
TEST(CardSource, DecodesCurrentAndOlderForms)
{
    struct Case
    {
        const char *json;
        CardSource expected;
    } cases[] = {
        { "{}", CardSource::pull(PullMode::http) },
        { R"({"other":1})", CardSource::pull(PullMode::http) },
        { R"({"pull":{"mode":"script"}})", CardSource::pull(PullMode::script) },
        { R"({"push":{"identifier":""}})", CardSource::push("") },
        { R"({"remote":null})", CardSource::pull(PullMode::http) },
        { R"({"remote":5})", CardSource::pull(PullMode::http) },
        { R"({"remote":{}})", CardSource::pull(PullMode::http) },
        { R"({"fileWatch":"anything"})", CardSource::pull(PullMode::file) },
        { R"({"localPush":{"identifier":"y"}})", CardSource::push("y") },
        { R"({"aiAgent":{"trackerId":"codex"}})", CardSource::push("ai-codex") },
        // The first key in the fixed order decides, wherever it sits in the object.
        { R"({"push":{"identifier":"x"},"pull":{"mode":"script"}})", CardSource::pull(PullMode::script) },
        { R"({"localPush":{"identifier":"y"},"push":{"identifier":"x"}})", CardSource::push("x") },
        { R"({"fileWatch":{},"remote":1})", CardSource::pull(PullMode::http) },
    };
    for (const auto &c : cases) {
        auto source = CardSource::fromJson(json::parse(c.json));
        EXPECT_EQ(source, c.expected) << c.json;
        // Decoding what toJson wrote gives the same source, so each older form settles on an equal
        // current one.
        EXPECT_EQ(CardSource::fromJson(toJson(source)), source) << c.json;
    }
}

TEST(CardSource, MalformedSourcesFail)
{
    // Rejected: a non-object, pull without a mode, a mode in the wrong case or unknown, null pull,
    // a numeric identifier, aiAgent without trackerId and a non-object localPush. In the fifth
    // case the chosen pull key fails, and the valid push after it is not tried.
    for (const char *bad : { R"("x")", R"({"pull":{}})", R"({"pull":{"mode":"HTTP"}})", R"({"pull":null})",
                             R"({"pull":{"mode":"nope"},"push":{"identifier":"x"}})",
                             R"({"push":{"identifier":3}})", R"({"aiAgent":{}})", R"({"localPush":[]})" })
        EXPECT_THROW(CardSource::fromJson(json::parse(bad)), DecodeError) << bad;
}

TEST(CardSource, WritesOnlyTheCurrentForm)
{
    // Older keys are never written back: localPush comes out as push, and fileWatch as a pull with
    // mode file.
    EXPECT_EQ(json::dump(toJson(CardSource::fromJson(json::parse(R"({"localPush":{"identifier":"y"}})")))),
              R"({"push":{"identifier":"y"}})");
    EXPECT_EQ(json::dump(toJson(CardSource::fromJson(json::parse(R"({"fileWatch":{}})")))),
              R"({"pull":{"mode":"file"}})");
}

// Only an exact lowercase "ai-" prefix yields an id, and "ai-" alone gives "". After claude-code a
// hex suffix of eight or ten digits, ASCII or full-width, in either case, is removed. A five-digit
// suffix, a non-hex character, or the same suffix after codex is kept.
TEST(CardSource, AiAgentTrackerId)
{
    struct Case
    {
        const char *identifier;
        std::optional<std::string> expected;
    } cases[] = {
        { "ai-claude-code", "claude-code" },
        { "ai-claude-code-1a2b3c4d", "claude-code" },
        { "ai-claude-code-1A2B3C4D5E", "claude-code" },
        { "ai-codex", "codex" },
        { "ai-codex-1a2b3c4d", "codex-1a2b3c4d" },
        { "ai-claude-code-12345", "claude-code-12345" },
        { "ai-claude-code-1a2b3c4g", "claude-code-1a2b3c4g" },
        { "ai-claude-code-\uFF11\uFF12\uFF21\uFF22\uFF41\uFF42\uFF10\uFF19",
          "claude-code" }, // full-width hex
        { "ai-claude-code-\uFF11\uFF12\uFF27\uFF22\uFF41\uFF42\uFF10\uFF19", // full-width G
          "claude-code-\uFF11\uFF12\uFF27\uFF22\uFF41\uFF42\uFF10\uFF19" },
        { "ai-", "" },
        { "AI-codex", std::nullopt },
        { "codex", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardSource::push(c.identifier).aiAgentTrackerId(), c.expected) << c.identifier;
    EXPECT_FALSE(CardSource::pull(PullMode::http).aiAgentTrackerId().has_value());
}

TEST(PullModes, TextsAndOrder)
{
    // Pull modes are listed as http, file, script. Parsing modes are looked up by exact raw name,
    // so "JSONPath" finds nothing.
    EXPECT_EQ(allPullModes(), (std::vector { PullMode::http, PullMode::file, PullMode::script }));
    EXPECT_EQ(allFileWatchParsingModes().size(), 4u);
    EXPECT_EQ(fileWatchParsingModeFromRawValue("jsonPath"), FileWatchParsingMode::jsonPath);
    EXPECT_FALSE(fileWatchParsingModeFromRawValue("JSONPath").has_value());
}
