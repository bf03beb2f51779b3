#pragma once

#include "model/JsonFwd.h"
#include "model/LogAvatar.h"

#include <optional>
#include <string>

namespace quillpane {

// One line of a log value. `timestamp` is carried as text, never parsed.
struct LogEntry
{
    std::string message;
    std::optional<std::string> timestamp;
    std::optional<std::string> level;
    std::optional<std::string> tag;
    std::optional<std::string> tagColor;
    std::optional<LogAvatar> from;
    std::optional<LogAvatar> to;

    // timestamp (or empty), "-", then the first 20 user-perceived characters of the message.
    std::string id() const;

    // Colour name of the level word: "red", "orange", "gray", "blue" or "primary".
    std::string levelColorName() const;
    // `tagColor` unchanged when present; otherwise the colour name of the tag word.
    std::string tagColorName() const;

    static LogEntry fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
