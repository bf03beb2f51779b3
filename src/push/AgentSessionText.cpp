/*
 * Turns agent hook data into short display text: project names from working folders, one-line
 * descriptions of Claude Code and Gemini CLI tool calls, and coarse relative ages. Each tool
 * description picks a verb by exact tool name. It adds a trimmed file name, command or pattern
 * when the input carries one as text, and falls back to a generic phrase otherwise. Lengths are
 * counted in graphemes through the text helpers, so multi-byte characters are never split.
 */
#include "push/AgentSessionText.h"

#include "model/Json.h"
#include "model/Text.h"

#include <initializer_list>
#include <optional>

namespace quillpane {

namespace {

// A command is cut at 40 graphemes and marked with an ellipsis. A pattern is cut at 30 graphemes
// without a marker.
constexpr std::size_t kCommandLength = 40;
constexpr std::size_t kPatternLength = 30;

// The first of the keys whose value is text.
std::optional<std::string> textInput(const Json &input, std::initializer_list<const char *> keys)
{
    // A non-object input yields nothing. Keys are tried in order, so for Gemini "file_path" wins
    // over "path".
    if (!input.is_object())
        return std::nullopt;
    for (const char *key : keys) {
        const auto it = input.find(key);
        if (it != input.end() && it->is_string())
            return it->get<std::string>();
    }
    return std::nullopt;
}

std::string commandText(const std::string &command)
{
    std::string shown = text::graphemePrefix(command, kCommandLength);
    // The ellipsis is added only when something was cut. A 45-grapheme command shows its first 40
    // and "…"; one of exactly 40 shows none.
    if (text::graphemeCount(command) > kCommandLength)
        shown += "\u2026";
    return "Ran " + shown;
}

std::string searchText(const std::string &pattern)
{
    return "Searched for \"" + text::graphemePrefix(pattern, kPatternLength) + "\"";
}

} // namespace

std::string lastPathComponent(std::string_view path)
{
    // Trailing slashes are ignored. For example, "/home/u/proj/" gives "proj", "proj" stays
    // "proj", "///" gives "/" and "" gives "".
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return path.empty() ? std::string() : std::string("/");
    const std::string_view trimmed = path.substr(0, end);
    const std::size_t slash = trimmed.rfind('/');
    return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::string describeToolActivity(const std::string &toolName, const Json &toolInput)
{
    // Tool names are compared exactly and case-sensitively.
    if (toolName == "Edit" || toolName == "Write") {
        const auto path = textInput(toolInput, { "file_path" });
        return path ? "Edited " + lastPathComponent(*path) : "Edited a file";
    }
    if (toolName == "Read") {
        const auto path = textInput(toolInput, { "file_path" });
        return path ? "Read " + lastPathComponent(*path) : "Read a file";
    }
    if (toolName == "Bash") {
        const auto command = textInput(toolInput, { "command" });
        return command ? commandText(*command) : "Ran a command";
    }
    if (toolName == "Grep") {
        const auto pattern = textInput(toolInput, { "pattern" });
        return pattern ? searchText(*pattern) : "Searched code";
    }
    if (toolName == "Glob") {
        const auto pattern = textInput(toolInput, { "pattern" });
        return pattern ? "Found files matching " + text::graphemePrefix(*pattern, kPatternLength)
                       : "Found files";
    }
    if (toolName == "WebFetch" || toolName == "WebSearch")
        return "Searched the web";
    if (toolName == "Agent")
        return "Spawned a sub-agent";
    // Unknown tools are named as given. An empty name gives "Used ".
    return "Used " + toolName;
}

std::string describeGeminiToolActivity(const std::string &toolName, const Json &toolInput)
{
    if (toolName == "edit_file" || toolName == "write_file" || toolName == "create_file") {
        const auto path = textInput(toolInput, { "file_path", "path" });
        return path ? "Edited " + lastPathComponent(*path) : "Edited a file";
    }
    if (toolName == "read_file") {
        const auto path = textInput(toolInput, { "file_path", "path" });
        return path ? "Read " + lastPathComponent(*path) : "Read a file";
    }
    if (toolName == "shell" || toolName == "run_command") {
        const auto command = textInput(toolInput, { "command" });
        return command ? commandText(*command) : "Ran a command";
    }
    if (toolName == "search_files" || toolName == "grep") {
        const auto pattern = textInput(toolInput, { "pattern", "query" });
        return pattern ? searchText(*pattern) : "Searched code";
    }
    if (toolName == "list_files" || toolName == "glob") {
        const auto pattern = textInput(toolInput, { "pattern", "path" });
        // Whichever key is found, pattern or path, is shown after "Listed files in".
        return pattern ? "Listed files in " + text::graphemePrefix(*pattern, kPatternLength) : "Listed files";
    }
    if (toolName == "web_search")
        return "Searched the web";
    return "Used " + toolName;
}

std::string relativeTimeText(std::chrono::system_clock::time_point timestamp,
                             std::chrono::system_clock::time_point now)
{
    // Seconds are truncated toward zero. A timestamp after `now` gives a negative count and reads
    // "just now". For example, 3599 s reads "59m ago" and 7300 s reads "2h ago".
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(now - timestamp).count();
    if (s < 5)
        return "just now";
    if (s < 60)
        return std::to_string(s) + "s ago";
    if (s < 3600)
        return std::to_string(s / 60) + "m ago";
    return std::to_string(s / 3600) + "h ago";
}

} // namespace quillpane
