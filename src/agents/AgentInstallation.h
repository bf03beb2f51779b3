#pragma once

#include "model/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// One enabled agent as the agent manager keeps it.
struct AgentInstallation
{
    std::string trackerId;
    // The tracker's folder as declared ("~/.claude"), tilde kept.
    std::string directory;
    // Absolute path of the history file when the agent was enabled.
    std::string historyFile;
    // The FileBookmark of the agent's data folder the user granted, when one was given.
    std::optional<std::vector<std::uint8_t>> bookmarkData;
    bool isEnabled = true;

    bool operator==(const AgentInstallation &) const = default;

    // None unless "trackerId", "directory" and "historyFile" are text and "isEnabled" a
    // Boolean; "bookmarkData" that is not Base64 text reads as no bookmark.
    static std::optional<AgentInstallation> fromJson(const Json &value);
};

// The bookmark, when there is one, as Base64 text.
Json toJson(const AgentInstallation &installation);

} // namespace quillpane
