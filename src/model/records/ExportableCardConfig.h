#pragma once

// The portable part of a card definition, as it travels in an export file: where the data
// comes from and how it looks, without what binds the card to this machine or account.
// Credentials are carried only when the user asks for them.

#include "model/JsonFwd.h"
#include "model/Uuid.h"
#include "model/records/AuthType.h"
#include "model/records/CardConfig.h"
#include "model/records/CardSource.h"
#include "model/records/DisplayRule.h"
#include "model/records/FileWatchParsingMode.h"
#include "model/records/HTTPHeader.h"
#include "model/records/JSONPathExtraction.h"
#include "model/records/OAuth2Config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct ExportableCardConfig
{
    Uuid id; // the exported card's; a card made from the record gets a new one
    std::string name;
    std::string url;
    double refreshInterval = 300; // seconds
    CardSource source;
    AuthType authType = AuthType::none;
    std::optional<std::string> basicUsername;
    std::optional<std::string> basicPassword;
    std::optional<std::string> bearerToken;
    std::optional<OAuth2Config> oauth2Config; // holds no client secret
    std::vector<HTTPHeader> headers; // without credentials, those that carry one keep only their name
    std::vector<JSONPathExtraction> jsonPathExtractions;
    std::optional<std::int64_t> jsonPathColumns;
    bool defaultMenuBar = false;
    std::optional<std::string> defaultMenuBarBackground;
    std::optional<std::string> defaultMenuBarTextColor;
    std::vector<DisplayRule> displayRules;
    std::optional<std::string> fileWatchPath;
    std::optional<FileWatchParsingMode> fileWatchParsingMode;
    std::optional<std::string> fileWatchJsonPath;
    std::optional<std::int64_t> fileWatchLineLimit;
    bool cloudSyncEnabled = true;

    ExportableCardConfig() = default;
    // Copies the portable fields; the three credential fields only when includeCredentials
    // is set (each as the configuration holds it), otherwise all three stay absent and every
    // header that carries a credential (HTTPHeader::carriesCredentials) gets an empty value.
    ExportableCardConfig(const CardConfig &config, bool includeCredentials);

    // A new card with a fresh identifier; the machine-bound fields take their defaults.
    CardConfig toCardConfig() const;

    // Strict: no older keys, and the list, flag and source keys are required.
    static ExportableCardConfig fromJson(const Json &value, const std::string &path = {});
    static std::vector<ExportableCardConfig> listFromJson(const Json &array, const std::string &path = {});

    bool operator==(const ExportableCardConfig &) const = default;
};

// Every present field, whatever the source; absent optionals are left out.
Json toJson(const ExportableCardConfig &config);

} // namespace quillpane
