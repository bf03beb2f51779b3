#pragma once

// A card as a cloud workspace stores it. Decoded only: uploads go as CardSyncPayload.

#include "model/JsonFwd.h"
#include "model/cloud/APICardExtraction.h"
#include "model/cloud/APICardMenuBar.h"
#include "model/cloud/APICardOAuth2.h"
#include "model/records/CardConfig.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct APICard
{
    std::string workspaceId;
    std::string cardId; // the card's identifier within the workspace
    std::string name;
    std::string source; // "remote", "fileWatch", "push", "localPush", "script", ...
    std::optional<std::string> url;
    std::optional<std::int64_t> refreshInterval; // seconds
    // Each element an object of string values, normally "key" and "value".
    std::optional<std::vector<std::map<std::string, std::string>>> headers;
    std::optional<std::string> jsonPath; // of a watched file
    std::optional<std::string> filePath;
    std::optional<std::string> parsingMode; // a FileWatchParsingMode raw value
    std::optional<std::string> authType; // "basic", "bearer" or "oauth2"
    std::optional<APICardOAuth2> oauth2;
    std::optional<std::vector<APICardExtraction>> jsonPathExtractions;
    std::optional<APICardMenuBar> menuBar;

    static APICard fromJson(const Json &value, const std::string &path = {});

    // A new local definition with a fresh id; never fails, and carries no secrets.
    CardConfig toCardConfig() const;

    bool operator==(const APICard &) const = default;
};

} // namespace quillpane
