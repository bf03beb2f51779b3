/*
 * Produces the strings and tables the settings tabs show or copy, with no widget and no stored
 * state: each function depends only on its arguments. The fixed tables are built once as
 * function-local statics and handed out by reference. The port texts are built from one another:
 * mcpConfigText embeds mcpEndpointText and hookJSON embeds hookURL, so changing an endpoint
 * function changes every text built on it.
 */
#include "ui/settings/SettingsTexts.h"

#include "model/Text.h"
#include "ui/agents/AgentDateFormatter.h"

#include <QRegularExpression>

namespace quillpane {

const std::vector<RefreshIntervalOption> &refreshIntervalOptions()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid; the order here is the order of the segments.
    static const std::vector<RefreshIntervalOption> options {
        { "30s", 30 }, { "1m", 60 }, { "5m", 300 }, { "15m", 900 }, { "30m", 1800 }, { "1h", 3600 },
    };
    return options;
}

int refreshSegmentIndex(double seconds)
{
    const auto &options = refreshIntervalOptions();
    // Exact comparison of doubles: only a value equal to one of the six counts matches, so 60
    // gives 1 while 59.9 or 120 give -1.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].seconds == seconds)
            return int(i);
    return -1;
}

std::optional<std::uint16_t> parsePortText(const QString &text)
{
    // Anchored at both ends, so spaces, a minus sign, a second plus or any other character fail
    // the match; an empty text fails too, since at least one digit is needed.
    static const QRegularExpression pattern(QStringLiteral("^\\+?([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Leading zeros are allowed, so the digits can be many: strip them before the range check.
    QString digits = match.captured(1);
    // Stops at one digit, so "0000" becomes "0" rather than empty, and the range check then
    // refuses it.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    // More than five significant digits can never be in range, and stopping here keeps toInt away
    // from numbers too long to fit: "+0008080" is trimmed to "8080" and passes, "123456" stops
    // here.
    if (digits.size() > 5)
        return std::nullopt;
    const int value = digits.toInt();
    // Ports below 1024 are refused as well, so "80" gives none.
    if (value < 1024 || value > 65535)
        return std::nullopt;
    return std::uint16_t(value);
}

std::string pushEndpointText(std::uint16_t port)
{
    // "{card}" is literal text shown to the user, not something this function fills in.
    return "http://localhost:" + std::to_string(port) + "/push/{card}";
}

std::string mcpEndpointText(std::uint16_t port)
{
    return "http://localhost:" + std::to_string(port) + "/mcp";
}

std::string hookURL(std::uint16_t port)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/hook/claude-code";
}

std::string mcpConfigText(std::uint16_t port)
{
    // The first + joins a literal to the std::string from mcpEndpointText, so each later + also
    // works on std::string.
    return "{\n"
           "  \"mcpServers\": {\n"
           "    \"quillpane\": {\n"
           "      \"type\": \"http\",\n"
           "      \"url\": \""
        + mcpEndpointText(port)
        + "\"\n"
          "    }\n"
          "  }\n"
          "}";
}

std::string hookJSON(std::uint16_t port)
{
    // A one-line entry with the keys type, url and timeout; the timeout of 5 is an unquoted JSON
    // number.
    return "{\"type\": \"http\", \"url\": \"" + hookURL(port) + "\", \"timeout\": 5}";
}

StatusPresentation statusPresentation(const HookInstallStatus &status)
{
    // Only the error case breaks out of the switch, to the line below, where the status's own text
    // is appended.
    switch (status.kind) {
    case HookInstallStatus::Case::unknown:
        return { QStringLiteral("Checking..."), SystemColor::gray };
    case HookInstallStatus::Case::installed:
        return { QStringLiteral("Installed"), SystemColor::green };
    case HookInstallStatus::Case::notInstalled:
        return { QStringLiteral("Not Installed"), SystemColor::gray };
    case HookInstallStatus::Case::error:
        break;
    }
    // For example an errorText of "permission denied" shows "Error: permission denied" with a red
    // dot.
    return { QStringLiteral("Error: ") + QString::fromStdString(status.errorText), SystemColor::red };
}

QString eventsLine(const std::vector<std::string> &names)
{
    QStringList parts;
    for (const std::string &name : names)
        parts << QString::fromStdString(name);
    // An empty list gives "Events: " alone, trailing space included.
    return QStringLiteral("Events: ") + parts.join(QStringLiteral(", "));
}

std::string formatElapsed(const AgentDateFormatter &formatter, std::chrono::system_clock::time_point since,
                          std::chrono::system_clock::time_point now)
{
    // A push stamped a moment ahead of this clock still reads as just now, never "in 1 sec.".
    if (since > now)
        since = now;
    return formatter.relativeTime(AgentTime(since), AgentTime(now));
}

QString versionLine(const std::optional<std::string> &version, const std::optional<std::string> &build)
{
    // A value that is present but empty counts as missing, so an empty version with build "42"
    // reads "Version 1.0 (42)".
    const std::string shown = version && !version->empty() ? *version : "1.0";
    const std::string number = build && !build->empty() ? *build : "1";
    return QStringLiteral("Version %1 (%2)").arg(QString::fromStdString(shown), QString::fromStdString(number));
}

QString syncPromptQuestion(long long cardCount, const QString &workspaceName)
{
    // The plural s goes with every count but 1, zero included: "You have 0 local cards."; the
    // workspace name is appended after the substitution.
    return QStringLiteral("You have %1 local card%2. Would you like to sync them to ")
               .arg(QString::number(cardCount), cardCount == 1 ? QString() : QStringLiteral("s"))
        + workspaceName + QStringLiteral("?");
}

QString cardCountLine(long long count)
{
    // Same rule for the plural: only exactly 1 takes the singular.
    return QString::number(count) + (count == 1 ? QStringLiteral(" card") : QStringLiteral(" cards"))
        + QStringLiteral(" configured");
}

QString avatarLetter(const std::string &userName)
{
    return QString::fromStdString(text::toUpper(text::graphemePrefix(userName, 1)));
}

std::vector<CommandGroup> helpCommandGroups(std::uint16_t port)
{
    // "@BASE@" stands for the push server's address; the bodies hold braces and quotes of their own.
    std::vector<CommandGroup> groups {
        { "Curl Examples",
          "terminal",
          {
              { "Push a simple value",
                R"(curl -X POST @BASE@/push/my-card -H "Content-Type: application/json" -d '{"value": 42, "title": "CPU", "type": "number"}')" },
              { "Push with tray display",
                R"(curl -X POST @BASE@/push/stats -H "Content-Type: application/json" -d '{"value": 99, "menuBar": true, "color": "green"}')" },
              { "Push status indicator",
                R"(curl -X POST @BASE@/push/server -H "Content-Type: application/json" -d '{"value": "Online", "type": "status", "level": "ok"}')" },
              { "Push progress bar",
                R"(curl -X POST @BASE@/push/progress -H "Content-Type: application/json" -d '{"value": 0.75, "title": "Upload", "type": "progress"}')" },
          } },
        { "AI Coding Agents",
          "sparkles",
          {
              { "Claude Code - Token usage",
                R"(curl -X POST @BASE@/push/claude -H "Content-Type: application/json" -d '{"value": 15420, "title": "Tokens", "type": "number", "menuBar": true}')" },
              { "Codex - Generation status",
                R"(curl -X POST @BASE@/push/codex -H "Content-Type: application/json" -d '{"value": "Generating...", "type": "status", "level": "warning"}')" },
              { "Track API costs",
                R"(curl -X POST @BASE@/push/costs -H "Content-Type: application/json" -d '{"value": 2.45, "title": "API Cost", "format": "currency:USD", "menuBar": true}')" },
          } },
        { "Scripts & Automation",
          "gearshape.2",
          {
              { "Shell script helper function",
                R"(quillpane_push() { curl -sX POST "@BASE@/push/$1" -H "Content-Type: application/json" -d "$2"; })" },
              { "Cron job monitoring",
                R"(curl -X POST @BASE@/push/backup -H "Content-Type: application/json" -d "{\"value\": \"$(date +%H:%M)\", \"title\": \"Last Backup\"}")" },
              { "Git commit counter",
                R"(curl -X POST @BASE@/push/commits -H "Content-Type: application/json" -d "{\"value\": $(git rev-list --count HEAD), \"title\": \"Commits\", \"type\": \"number\"}")" },
              { "Python example",
                R"(import requests; requests.post('@BASE@/push/my-card', json={'value': 42, 'title': 'Count'}))" },
          } },
    };
    // The base has no trailing slash; each placeholder in the bodies is followed by a path that
    // starts with "/push".
    const std::string base = "http://localhost:" + std::to_string(port);
    for (CommandGroup &group : groups)
        for (CommandExample &example : group.examples)
            for (std::size_t at = example.command.find("@BASE@"); at != std::string::npos;
                 at = example.command.find("@BASE@", at + base.size()))
                example.command.replace(at, 6, base);
    return groups;
}

QString helpEndpointLine(std::uint16_t port)
{
    return QStringLiteral("POST http://localhost:%1/push/{card-name}").arg(port);
}

const std::vector<SchemaField> &schemaFields()
{
    static const std::vector<SchemaField> fields {
        { "value", "string | number | array", "The value to display (required)" },
        { "title", "string", "Label for the value" },
        { "type", "string", "text, number, progress, status, array" },
        { "format", "string", "percent, currency:USD, number:compact" },
        { "color", "string", "red, green, blue, or hex #FF0000" },
        { "icon", "string", "Symbol name (e.g., gear, clock, globe)" },
        { "menuBar", "boolean", "Show value in the tray" },
        { "level", "string", "ok, warning, error (for status type)" },
    };
    return fields;
}

std::string cliInstallCommand(const std::string &installScriptURL)
{
    // curl's -fsSL makes it fail on HTTP errors, stay quiet apart from errors and follow
    // redirects; the downloaded script is piped straight to sh.
    return "curl -fsSL " + installScriptURL + " | sh";
}

std::vector<CommandExample> cliCommands(const std::string &installScriptURL)
{
    std::vector<CommandExample> commands;
    // An empty address chooses the build-folder install. Either way the install line comes first
    // and the version check second, so the list always has two entries.
    if (!installScriptURL.empty())
        commands.push_back({ "One-liner install (no sudo needed)", cliInstallCommand(installScriptURL) });
    else
        commands.push_back({ "Install from your build folder (no sudo needed)", "cmake --install build --prefix ~/.local" });
    commands.push_back({ "Verify installation", "quillpane --version" });
    return commands;
}

} // namespace quillpane
