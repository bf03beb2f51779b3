/*
 * Checks the text helpers that turn agent tool calls, elapsed time and paths into short display
 * strings, and the two session stores that keep agent sessions by id. Each table test runs every
 * row through one free function and prints the row's input when the result differs. The store
 * tests write sessions with upsert or change, then read them back through session and allSessions
 * to see what was kept.
 */
#include "model/Json.h"
#include "push/AgentSessionText.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

// One table row: a tool name, its input as JSON text that json::parse turns into the value the
// describer reads, and the exact sentence expected back.
struct ToolCase
{
    std::string tool;
    std::string input; // JSON
    std::string expected;
};

TEST(AgentSessionText, ClaudeToolDescriptions)
{
    // Forty characters is the longest command shown whole: the rows below keep 40 x's as they are,
    // and cut 41 (40 x's plus y) to 40 with an ellipsis added.
    const std::string forty(40, 'x');
    // The rows also trace the fallbacks. A trailing slash is dropped before the last path part is
    // taken. A file_path that is absent or not a string gives a generic phrase. Read ignores a
    // path key. A 36-character Grep pattern is cut to its first 30 with no ellipsis. Names match
    // case-sensitively, so bash, an empty name or any unknown name becomes Used plus the name.
    const std::vector<ToolCase> cases {
        { "Edit", R"({"file_path":"/src/app/main.cpp"})", "Edited main.cpp" },
        { "Write", R"({"file_path":"/src/app/"})", "Edited app" },
        { "Edit", R"({"file_path":42})", "Edited a file" },
        { "Write", "{}", "Edited a file" },
        { "Read", R"({"file_path":"notes.md"})", "Read notes.md" },
        { "Read", R"({"path":"/a/b"})", "Read a file" },
        { "Bash", R"({"command":")" + forty + R"("})", "Ran " + forty },
        { "Bash", R"({"command":")" + forty + R"(y"})", "Ran " + forty + "\u2026" },
        // Counted in characters, not bytes: 41 accented letters still get the ellipsis.
        { "Bash",
          R"({"command":")" +
              [] {
                  std::string s;
                  // Each é is two bytes in UTF-8, so 41 of them are 82 bytes; a byte count would
                  // cut well before the 40-character limit.
                  for (int i = 0; i < 41; ++i)
                      s += "\u00e9";
                  return s;
              }() +
              R"("})",
          "Ran " +
              [] {
                  std::string s;
                  // The expected text keeps exactly 40 of the letters, the same character limit as
                  // the x's above.
                  for (int i = 0; i < 40; ++i)
                      s += "\u00e9";
                  return s;
              }() +
              "\u2026" },
        { "Bash", "{}", "Ran a command" },
        { "Grep", R"({"pattern":"TODO"})", "Searched for \"TODO\"" },
        { "Grep", R"({"pattern":"abcdefghijklmnopqrstuvwxyz0123456789"})",
          "Searched for \"abcdefghijklmnopqrstuvwxyz0123\"" },
        { "Grep", R"({"pattern":true})", "Searched code" },
        { "Glob", R"({"pattern":"**/*.swift"})", "Found files matching **/*.swift" },
        { "Glob", "{}", "Found files" },
        { "WebFetch", R"({"url":"https://x"})", "Searched the web" },
        { "WebSearch", "{}", "Searched the web" },
        { "Agent", "{}", "Spawned a sub-agent" },
        { "bash", R"({"command":"ls"})", "Used bash" },
        { "", "{}", "Used " },
        { "TodoWrite", "{}", "Used TodoWrite" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(describeToolActivity(c.tool, json::parse(c.input)), c.expected) << c.tool << " " << c.input;
}

TEST(AgentSessionText, GeminiToolDescriptions)
{
    // The Gemini mapping uses snake_case names. An edit prefers file_path but falls back to path
    // when file_path is not a string (7 gives b.txt). Search prefers pattern over query.
    // list_files and glob both read "Listed files in" followed by the path or pattern. Capitalised
    // Bash is unknown here.
    const std::vector<ToolCase> cases {
        { "edit_file", R"({"file_path":"/p/a.txt","path":"/p/b.txt"})", "Edited a.txt" },
        { "write_file", R"({"file_path":7,"path":"/p/b.txt"})", "Edited b.txt" },
        { "create_file", "{}", "Edited a file" },
        { "read_file", R"({"path":"/home/me/proj/README.md"})", "Read README.md" },
        { "read_file", R"({"path":null})", "Read a file" },
        { "shell", R"({"command":"make test"})", "Ran make test" },
        { "run_command", "{}", "Ran a command" },
        { "grep", R"({"query":"needle"})", "Searched for \"needle\"" },
        { "search_files", R"({"pattern":"p","query":"q"})", "Searched for \"p\"" },
        { "grep", "{}", "Searched code" },
        { "list_files", R"({"path":"/srv"})", "Listed files in /srv" },
        { "glob", R"({"pattern":"*.ts"})", "Listed files in *.ts" },
        { "glob", "{}", "Listed files" },
        { "web_search", "{}", "Searched the web" },
        { "Bash", R"({"command":"ls"})", "Used Bash" },
        { "read_many_files", "{}", "Used read_many_files" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(describeGeminiToolActivity(c.tool, json::parse(c.input)), c.expected)
            << c.tool << " " << c.input;
}

TEST(AgentSessionText, RelativeTime)
{
    // A fixed instant stands in for the clock, so each expected string depends only on the offset.
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1704067200));
    // Boundaries traced: under 5000 ms reads just now; seconds are truncated, so 59999 ms is 59s;
    // from 60 s the text is in minutes and from 3600 s in hours, with no roll-over to days (90000
    // s is 25h); a negative offset, a time after now, also reads just now.
    const std::vector<std::pair<std::chrono::milliseconds, std::string>> cases {
        { 0ms, "just now" },    { 4999ms, "just now" }, { 5s, "5s ago" },     { 59s, "59s ago" },
        { 59999ms, "59s ago" }, { 60s, "1m ago" },      { 3599s, "59m ago" }, { 3600s, "1h ago" },
        { 90000s, "25h ago" },  { -10s, "just now" },
    };
    for (const auto &[ago, expected] : cases)
        EXPECT_EQ(relativeTimeText(now - ago, now), expected) << ago.count() << "ms";
}

TEST(AgentSessionText, LastPathComponent)
{
    EXPECT_EQ(lastPathComponent("/Users/me/work/quill"), "quill");
    // Trailing slashes are stripped before the last part is taken, but a lone slash stays itself
    // and an empty path stays empty.
    EXPECT_EQ(lastPathComponent("/Users/me/work/quill//"), "quill");
    EXPECT_EQ(lastPathComponent("quill"), "quill");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent(""), "");
}

TEST(AgentSessionStore, ExpiryKeepsOnlySessionsUpdatedWithinThirtyMinutes)
{
    ClaudeCodeSessionStore store;
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1704067200));
    auto add = [&store](const std::string &id, std::chrono::system_clock::time_point updated) {
        ClaudeCodeSession s;
        s.sessionId = id;
        s.lastUpdated = updated;
        store.upsert(s);
    };
    // 1800 s is exactly thirty minutes and is dropped, while 1799 s is kept, so a session must be
    // updated less than thirty minutes ago; a time after now is kept.
    add("old", now - 1800s);
    add("fresh", now - 1799s);
    add("future", now + 5s);
    store.pruneStaleSessions(now);
    EXPECT_FALSE(store.session("old"));
    EXPECT_TRUE(store.session("fresh"));
    EXPECT_TRUE(store.session("future"));
    EXPECT_EQ(store.allSessions().size(), 2u);
}

TEST(AgentSessionStore, ChangeReadsAndWritesBackUnderOneKey)
{
    GeminiSessionStore store;
    // change hands the callback the record stored under the key, or an empty optional; whatever
    // the optional holds afterwards is written back, and the store sets its sessionId to the key.
    store.change("a", [](std::optional<GeminiSession> &s) {
        EXPECT_FALSE(s);
        s = GeminiSession {};
        s->message = "hello";
    });
    ASSERT_TRUE(store.session("a"));
    EXPECT_EQ(store.session("a")->sessionId, "a"); // the key and the record agree
    store.change("a", [](std::optional<GeminiSession> &s) {
        ASSERT_TRUE(s);
        EXPECT_EQ(s->message, "hello");
        // Resetting the optional inside change removes the entry instead of storing an empty one.
        s.reset();
    });
    EXPECT_FALSE(store.session("a"));
    store.remove("none"); // nothing to remove is fine
    EXPECT_TRUE(store.allSessions().empty());
}

} // namespace
