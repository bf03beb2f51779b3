#pragma once

#include "model/JsonFwd.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

// An agent's own JSON settings file ("~/.claude/settings.json"), read whole and written back
// whole. The file belongs to the user and the agent: a write keeps its mode and, when it is
// a symbolic link, goes to the link's target.
class AgentSettingsFile
{
public:
    // A real settings file is a few kilobytes; anything near this is not one.
    static constexpr std::int64_t kMaxBytes = 4 * 1024 * 1024;
    // The one failure text of our own: the top level is not an object.
    static constexpr const char *kNotAnObject = "Invalid JSON in settings.json";

    explicit AgentSettingsFile(QString path);

    const QString &path() const { return m_path; }
    QString folder() const;
    bool exists() const;

    // The settings object; an absent file reads as an empty object. nullopt with the reason
    // in *error when the file cannot be read or is not a JSON object (comments and trailing
    // commas are not JSON).
    std::optional<Json> read(std::string *error) const;
    // Creates the folder when missing, then replaces the file atomically with the settings,
    // pretty-printed with sorted keys. A new file is private to the user (0600).
    bool write(const Json &settings, std::string *error) const;

private:
    QString m_path;
};

} // namespace quillpane
