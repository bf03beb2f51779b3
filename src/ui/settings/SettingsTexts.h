#pragma once
// What the settings tabs show and copy, as pure functions of their inputs: the views only paint
// these and hand them to the clipboard.
#include "agents/HookInstallStatus.h"
#include "ui/style/CardColors.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class AgentDateFormatter;

// The default refresh interval's choices, in the order shown.
struct RefreshIntervalOption
{
    const char *label;
    double seconds;
};
const std::vector<RefreshIntervalOption> &refreshIntervalOptions();
// The segment that stands for `seconds`; -1 when none does (a stored 120 s shows none).
int refreshSegmentIndex(double seconds);

// The HTTP port typed by the user: one or more decimal digits after at most one "+", nothing
// else, from 1024 to 65535 (leading zeros allowed). None for every other text.
std::optional<std::uint16_t> parsePortText(const QString &text);

// "http://localhost:<port>/push/{card}", "http://localhost:<port>/mcp" and the Claude Code
// hook address "http://127.0.0.1:<port>/hook/claude-code".
std::string pushEndpointText(std::uint16_t port);
std::string mcpEndpointText(std::uint16_t port);
std::string hookURL(std::uint16_t port);
// The MCP server entry for the Claude Code settings: eight lines, no final line feed.
std::string mcpConfigText(std::uint16_t port);
// The Claude Code hook entry on one line.
std::string hookJSON(std::uint16_t port);

struct StatusPresentation
{
    QString text;
    SystemColor dot = SystemColor::gray;
    bool operator==(const StatusPresentation &) const = default;
};
StatusPresentation statusPresentation(const HookInstallStatus &status);

// "Events: " and the names joined with ", ".
QString eventsLine(const std::vector<std::string> &names);

// How long ago the last push came, as an elapsed-time phrase.
std::string formatElapsed(const AgentDateFormatter &formatter, std::chrono::system_clock::time_point since,
                          std::chrono::system_clock::time_point now);

// "Version <version> (<build>)"; "1.0" and "1" stand in for a missing or empty value.
QString versionLine(const std::optional<std::string> &version, const std::optional<std::string> &build);

// "You have 3 local cards. Would you like to sync them to Team?"
QString syncPromptQuestion(long long cardCount, const QString &workspaceName);
// "0 cards configured", "1 card configured", "2 cards configured".
QString cardCountLine(long long count);
// The first user-perceived character of the name, upper-cased; empty for an empty name.
QString avatarLetter(const std::string &userName);

// A command of the Help and CLI tabs: what it does and the command line copied as it stands.
struct CommandExample
{
    std::string title;
    std::string command;
};
struct CommandGroup
{
    const char *title;
    const char *symbol;
    std::vector<CommandExample> examples;
};
// The Help tab's three groups of push examples, in page order, addressed to `port` on localhost.
std::vector<CommandGroup> helpCommandGroups(std::uint16_t port);
// "POST http://localhost:<port>/push/{card-name}".
QString helpEndpointLine(std::uint16_t port);
// The keys of a push body: field, type, description, in page order.
struct SchemaField
{
    const char *field;
    const char *type;
    const char *description;
};
const std::vector<SchemaField> &schemaFields();
// The CLI tab's commands: the install line (the maker's script when this build has its address,
// else the install from the build folder the program was built in) and the version check.
std::vector<CommandExample> cliCommands(const std::string &installScriptURL);
std::string cliInstallCommand(const std::string &installScriptURL);

} // namespace quillpane
