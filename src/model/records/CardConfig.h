#pragma once

// The persisted definition of one card. Reading accepts the older single-path and nested
// file-watch keys; writing uses the current keys only and never writes the fetch credentials.

#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "model/records/ActionAuthConfig.h"
#include "model/records/AuthType.h"
#include "model/records/CardSource.h"
#include "model/records/DisplayRule.h"
#include "model/records/FileWatchParsingMode.h"
#include "model/records/HTTPHeader.h"
#include "model/records/JSONPathExtraction.h"
#include "model/records/OAuth2Config.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardConfig
{
    Uuid id;
    std::string name;
    std::string url;
    double refreshInterval = 300; // seconds
    CardSource source; // pull(http)
    AuthType authType = AuthType::none;
    // Held in memory and read from older stores, never written: they live in the keychain.
    std::optional<std::string> basicUsername;
    std::optional<std::string> basicPassword;
    std::optional<std::string> bearerToken;
    std::optional<OAuth2Config> oauth2Config;
    std::vector<HTTPHeader> headers;
    std::vector<JSONPathExtraction> jsonPathExtractions;
    std::optional<std::int64_t> jsonPathColumns;
    bool defaultMenuBar = false;
    std::optional<std::string> defaultMenuBarBackground;
    std::optional<std::string> defaultMenuBarTextColor;
    std::vector<DisplayRule> displayRules;
    // Written only for pull(file) cards.
    std::optional<std::string> fileWatchPath;
    std::optional<std::vector<std::uint8_t>> fileWatchBookmarkData; // Base64 in JSON
    std::optional<FileWatchParsingMode> fileWatchParsingMode;
    std::optional<std::string> fileWatchJsonPath;
    std::optional<std::int64_t> fileWatchLineLimit;
    // Written only for pull(script) cards; the script timer runs when the interval is > 0.
    std::optional<std::string> scriptPath;
    std::optional<double> scriptRefreshInterval;
    // Written only for push cards.
    std::optional<std::string> remoteCardId;
    bool cloudSyncEnabled = true;
    bool hidden = false;
    bool menuBarSuppressed = false;
    // Per item title: the user's status-bar choice, which wins over the item's own flag.
    // Ordered so equal records encode identically.
    std::map<std::string, bool> menuBarItemOverrides;
    bool showInNotch = false;
    std::optional<ActionAuthConfig> actionAuth;

    static CardConfig fromJson(const Json &value, const std::string &path = {});
    // Any failing element fails the whole list.
    static std::vector<CardConfig> listFromJson(const Json &array, const std::string &path = {});

    bool operator==(const CardConfig &) const = default;
};

Json toJson(const CardConfig &config);
Json toJson(const std::vector<CardConfig> &configs);

} // namespace quillpane
