#pragma once

// The upload form of one card definition. It has no JSON coding of its own: dictionary()
// is the request body.

#include "model/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardSyncPayload
{
    std::string name;
    std::string source; // "push", "remote", "fileWatch" or "script"
    std::optional<std::string> url;
    std::optional<std::int64_t> refreshInterval; // whole seconds
    std::optional<std::string> identifier; // the card's id in the cloud, sent as "cardId"
    std::optional<std::string> authType; // "basic", "bearer" or "oauth2"
    std::optional<std::vector<Json>> jsonPathExtractions; // one object per extraction
    std::optional<std::vector<std::map<std::string, std::string>>> headers;
    std::optional<Json> menuBar; // an object
    std::optional<std::vector<Json>> displayRules;

    // The request body: "name" and "source" always, the rest when set (and not empty, but
    // "authType" and "menuBar" also when empty). A body without "cardId" cannot be uploaded.
    Json dictionary() const;

    bool operator==(const CardSyncPayload &) const = default;
};

} // namespace quillpane
