/*
 * Table-driven tests for the text helpers behind the settings tabs: refresh and port parsing,
 * endpoint, hook and MCP configuration strings, hook status labels, elapsed-time phrases, the
 * version line and the CLI commands. Each test calls a free function with fixed inputs and
 * compares its exact output, so any change of wording or format in those helpers must be matched
 * here.
 */
#include "ui/settings/SettingsTexts.h"

#include "ui/agents/AgentDateFormatter.h"

#include <gtest/gtest.h>

using namespace quillpane;

TEST(SettingsTextsTest, RefreshIntervalSelectsOnlyAnExactOption)
{
    const struct
    {
        double seconds;
        int index;
    } cases[] = { { 30, 0 }, { 60, 1 }, { 3600, 5 }, { 120, -1 }, { 0, -1 }, { 30.5, -1 } };
    for (const auto &c : cases)
        EXPECT_EQ(refreshSegmentIndex(c.seconds), c.index) << c.seconds;
}

TEST(SettingsTextsTest, PortTextAcceptsOnlyDigitsInRange)
{
    const struct
    {
        const char *text;
        std::optional<std::uint16_t> port;
    } cases[] = {
        { "1024", 1024 },   { "65535", 65535 }, { "+8080", 8080 },        { "08080", 8080 },
        { "0000000000001024", 1024 },           { "1023", std::nullopt }, { "0", std::nullopt },
        { "65536", std::nullopt },              { "", std::nullopt },     { " 8080", std::nullopt },
        { "8080 ", std::nullopt },              { "80a", std::nullopt },  { "-0", std::nullopt },
        { "++8080", std::nullopt },             { "+", std::nullopt },    { "99999999999999999999", std::nullopt },
        { "８０８０", std::nullopt }, // full-width digits are not decimal digits here
    };
    for (const auto &c : cases)
        EXPECT_EQ(parsePortText(QString::fromUtf8(c.text)), c.port) << c.text;
}

TEST(SettingsTextsTest, AddressesAndConfigurationTextsAreExact)
{
    // Push and MCP addresses use localhost, while the hook address uses 127.0.0.1.
    EXPECT_EQ(pushEndpointText(9876), "http://localhost:9876/push/{card}");
    EXPECT_EQ(mcpEndpointText(1024), "http://localhost:1024/mcp");
    EXPECT_EQ(hookURL(65535), "http://127.0.0.1:65535/hook/claude-code");
    EXPECT_EQ(hookJSON(9876), R"({"type": "http", "url": "http://127.0.0.1:9876/hook/claude-code", "timeout": 5})");
    EXPECT_EQ(hookJSON(1024), R"({"type": "http", "url": "http://127.0.0.1:1024/hook/claude-code", "timeout": 5})");
}

TEST(McpConfigBlockTest, ConfigurationTextIsByteForByte)
{
    // Two-space indentation, \n line ends and no trailing newline after the closing brace.
    EXPECT_EQ(mcpConfigText(9876), "{\n"
                                   "  \"mcpServers\": {\n"
                                   "    \"quillpane\": {\n"
                                   "      \"type\": \"http\",\n"
                                   "      \"url\": \"http://localhost:9876/mcp\"\n"
                                   "    }\n"
                                   "  }\n"
                                   "}");
    EXPECT_EQ(mcpConfigText(1024), "{\n"
                                   "  \"mcpServers\": {\n"
                                   "    \"quillpane\": {\n"
                                   "      \"type\": \"http\",\n"
                                   "      \"url\": \"http://localhost:1024/mcp\"\n"
                                   "    }\n"
                                   "  }\n"
                                   "}");
}

TEST(SettingsTextsTest, HookStatusPresentation)
{
    // An empty status reads "Checking..." in gray. An error status puts "Error: " before its
    // message and turns red.
    EXPECT_EQ(statusPresentation({}), (StatusPresentation { "Checking...", SystemColor::gray }));
    EXPECT_EQ(statusPresentation(HookInstallStatus::installed()), (StatusPresentation { "Installed", SystemColor::green }));
    EXPECT_EQ(statusPresentation(HookInstallStatus::notInstalled()),
              (StatusPresentation { "Not Installed", SystemColor::gray }));
    EXPECT_EQ(statusPresentation(HookInstallStatus::error("Invalid JSON in settings.json")),
              (StatusPresentation { "Error: Invalid JSON in settings.json", SystemColor::red }));
    // Event names are joined with a comma and a space.
    EXPECT_EQ(eventsLine({ "SessionStart", "Stop" }), "Events: SessionStart, Stop");
}

TEST(SettingsTextsTest, ElapsedTimeIsAPastPhrase)
{
    const AgentDateFormatter formatter("en_US", "UTC");
    // A fixed instant 480000 hours after the epoch keeps the phrases independent of the real
    // clock.
    const auto now = std::chrono::system_clock::time_point(std::chrono::hours(480000));
    EXPECT_EQ(formatElapsed(formatter, now - std::chrono::seconds(5), now), "5 sec. ago");
    EXPECT_EQ(formatElapsed(formatter, now - std::chrono::minutes(3), now), "3 min. ago");
    // A stamp slightly ahead of the clock is not in the future.
    EXPECT_EQ(formatElapsed(formatter, now + std::chrono::seconds(2), now),
              formatElapsed(formatter, now, now));
}

TEST(StaticTabsTest, VersionLineFallsBackPerValue)
{
    // An empty string counts as missing, and each value falls back on its own: a missing version
    // with build "57" gives "Version 1.0 (57)".
    EXPECT_EQ(versionLine(std::nullopt, std::nullopt), "Version 1.0 (1)");
    EXPECT_EQ(versionLine(std::string(""), std::string("")), "Version 1.0 (1)");
    EXPECT_EQ(versionLine(std::nullopt, std::string("57")), "Version 1.0 (57)");
    EXPECT_EQ(versionLine(std::string("2.1"), std::string("57")), "Version 2.1 (57)");
}

TEST(StaticTabsTest, CliCommandsFollowTheInstallAddress)
{
    // Without the maker's script the step is the install from the build folder.
    const auto none = cliCommands("");
    // With an empty address there are two commands: the cmake install from the build, then the
    // version check.
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].title, "Install from your build folder (no sudo needed)");
    EXPECT_EQ(none[0].command, "cmake --install build --prefix ~/.local");
    EXPECT_EQ(none[1].command, "quillpane --version");
    const auto both = cliCommands("https://example.org/install.sh");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].title, "One-liner install (no sudo needed)");
    // An https address turns the first command into a curl download piped to sh.
    EXPECT_EQ(both[0].command, "curl -fsSL https://example.org/install.sh | sh");
}
