/*
 * Decodes and encodes one log line and derives its id and its colour names. Nested "from" and "to"
 * badges go through LogAvatar, so their errors carry paths such as "from.id".
 */
#include "model/LogEntry.h"

#include "model/Json.h"
#include "model/Text.h"

namespace quillpane {

std::string LogEntry::id() const
{
    // For example, no timestamp and the message "disk full" give "-disk full"; graphemePrefix
    // keeps a multi-code-point emoji whole.
    return timestamp.value_or(std::string()) + "-" + text::graphemePrefix(message, 20);
}

std::string LogEntry::levelColorName() const
{
    if (!level)
        return "primary";
    // The level is lowercased, so "ERROR", "Error" and "err" all map to red.
    const std::string l = text::toLower(*level);
    if (l == "error" || l == "err")
        return "red";
    if (l == "warn" || l == "warning")
        return "orange";
    if (l == "debug")
        return "gray";
    if (l == "info")
        return "blue";
    return "primary";
}

std::string LogEntry::tagColorName() const
{
    // An explicit tagColor wins even when there is no tag or an unknown tag.
    if (tagColor)
        return *tagColor;
    if (!tag)
        return "gray";
    // The tag is uppercased, so "alert" and "Alert" both match "ALERT".
    const std::string t = text::toUpper(*tag);
    if (t == "ALERT" || t == "ERROR")
        return "red";
    if (t == "HANDOFF")
        return "green";
    if (t == "RESPONSE")
        return "blue";
    if (t == "WARN" || t == "WARNING")
        return "orange";
    return "gray"; // "INFO" and every other tag
}

LogEntry LogEntry::fromJson(const Json &json, const std::string &path)
{
    json::ObjectReader r(json, path);
    LogEntry e;
    e.message = r.requireString("message");
    e.timestamp = r.optionalString("timestamp");
    e.level = r.optionalString("level");
    e.tag = r.optionalString("tag");
    e.tagColor = r.optionalString("tagColor");
    // A null "from" or "to" counts as absent, but a present non-object fails.
    if (const Json *from = r.find("from"))
        e.from = LogAvatar::fromJson(*from, r.pathOf("from"));
    if (const Json *to = r.find("to"))
        e.to = LogAvatar::fromJson(*to, r.pathOf("to"));
    return e;
}

Json LogEntry::toJson() const
{
    Json j = Json::object();
    j["message"] = message;
    json::putIfPresent(j, "timestamp", timestamp);
    json::putIfPresent(j, "level", level);
    json::putIfPresent(j, "tag", tag);
    json::putIfPresent(j, "tagColor", tagColor);
    json::putIfPresent(j, "from", from, &LogAvatar::toJson);
    json::putIfPresent(j, "to", to, &LogAvatar::toJson);
    return j;
}

} // namespace quillpane
