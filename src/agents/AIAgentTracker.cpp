/*
 * Turns one history line of each supported agent into an AgentMessage and locates the agent's
 * history file. Both parsers accept only a JSON object with a numeric time and a string session
 * id; other fields are optional. The two trackers are function statics that allAgentTrackers hands
 * out in a fixed order and findAgentTracker searches.
 */
#include "agents/AIAgentTracker.h"

#include "model/Json.h"

namespace quillpane {

namespace {

// Pointer to the member, or nullptr when the key is absent.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// Integers and floats both count and are read as double; a string such as "123" does not.
std::optional<double> numberMember(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<Json> objectLine(std::string_view line)
{
    std::optional<Json> json = json::tryParse(line);
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

} // namespace

// Example: "~/.claude" with home "/home/u" gives "/home/u/.claude/history.jsonl"; the slash is
// added only when missing.
std::string AIAgentTracker::historyFilePath(std::string_view home) const
{
    std::string folder = expectedDirectory();
    if (folder.starts_with('~'))
        folder = std::string(home) + folder.substr(1);
    if (!folder.ends_with('/'))
        folder += '/';
    return folder + historyFileName();
}

std::optional<AgentMessage> ClaudeCodeTracker::parseLine(std::string_view line) const
{
    const std::optional<Json> json = objectLine(line);
    if (!json)
        return std::nullopt;
    // Claude Code writes milliseconds: 1500 becomes 1.5 s after the epoch.
    const std::optional<double> millis = numberMember(*json, "timestamp");
    std::optional<std::string> session = stringMember(*json, "sessionId");
    if (!millis || !session)
        return std::nullopt;
    // A missing display text becomes empty; the project stays optional.
    return AgentMessage { AgentTime(std::chrono::duration<double>(*millis / 1000.0)), std::move(*session),
                          stringMember(*json, "display").value_or(std::string()), stringMember(*json, "project") };
}

std::optional<AgentMessage> CodexTracker::parseLine(std::string_view line) const
{
    const std::optional<Json> json = objectLine(line);
    if (!json)
        return std::nullopt;
    const std::optional<double> seconds = numberMember(*json, "ts");
    std::optional<std::string> session = stringMember(*json, "session_id");
    if (!seconds || !session)
        return std::nullopt;
    // Codex writes seconds, and its lines carry no project.
    return AgentMessage { AgentTime(std::chrono::duration<double>(*seconds)), std::move(*session),
                          stringMember(*json, "text").value_or(std::string()), std::nullopt };
}

const std::vector<const AIAgentTracker *> &allAgentTrackers()
{
    // Built once, on the first call, and kept until program end.
    static const ClaudeCodeTracker claude;
    static const CodexTracker codex;
    static const std::vector<const AIAgentTracker *> trackers { &claude, &codex };
    return trackers;
}

const AIAgentTracker *findAgentTracker(std::string_view id)
{
    for (const AIAgentTracker *tracker : allAgentTrackers())
        if (tracker->id() == id)
            return tracker;
    return nullptr;
}

} // namespace quillpane
