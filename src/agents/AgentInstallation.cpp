/*
 * Converts an AgentInstallation to and from a JSON object. fromJson accepts a record only when its
 * three text fields and its Boolean are all present with the right types, and treats the bookmark
 * as optional. toJson writes the same keys back, so a record that was written can be read again.
 */
#include "agents/AgentInstallation.h"

#include "model/Base64.h"
#include "model/Json.h"

namespace quillpane {

std::optional<AgentInstallation> AgentInstallation::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // A missing key and a key holding a non-string both give null here, so a numeric "trackerId",
    // for example, rejects the whole record.
    const auto text = [&](const char *key) -> const Json * {
        const auto it = value.find(key);
        return it != value.end() && it->is_string() ? &*it : nullptr;
    };
    const Json *trackerId = text("trackerId");
    const Json *directory = text("directory");
    const Json *historyFile = text("historyFile");
    const auto enabled = value.find("isEnabled");
    if (!trackerId || !directory || !historyFile || enabled == value.end() || !enabled->is_boolean())
        return std::nullopt;
    AgentInstallation installation;
    installation.trackerId = trackerId->get<std::string>();
    installation.directory = directory->get<std::string>();
    installation.historyFile = historyFile->get<std::string>();
    installation.isEnabled = enabled->get<bool>();
    // A "bookmarkData" that is absent or not a string is skipped, leaving the installation without
    // a bookmark instead of failing.
    if (const Json *bookmark = text("bookmarkData"))
        installation.bookmarkData = base64::decode(bookmark->get<std::string>());
    return installation;
}

Json toJson(const AgentInstallation &installation)
{
    Json out = Json::object();
    out["trackerId"] = installation.trackerId;
    out["directory"] = installation.directory;
    out["historyFile"] = installation.historyFile;
    out["isEnabled"] = installation.isEnabled;
    // The "bookmarkData" key is added only when a bookmark is held, as the Base64 text that
    // fromJson decodes.
    json::putIfPresent(out, "bookmarkData", installation.bookmarkData,
                       [](const std::vector<std::uint8_t> &bytes) { return base64::encode(bytes); });
    return out;
}

} // namespace quillpane
