#pragma once

#include "model/JsonFwd.h"
#include "model/records/CardResponseExtraction.h"
#include "model/records/CardResponseHeader.h"
#include "model/records/CardResponseMenuBar.h"
#include "model/records/CardResponseOAuth2Config.h"
#include "model/records/DisplayRule.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// A card configuration carried in a card-data response. It is read and validated with the
// response, so a malformed one rejects the body, but nothing applies it. Every field keeps
// exactly what was read: no defaults, no trimming, no bounds.
struct CardResponseConfig
{
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> url;
    std::optional<double> refreshInterval;
    std::optional<std::string> source;
    std::optional<std::string> authType;
    std::optional<CardResponseOAuth2Config> oauth2;
    std::optional<std::vector<CardResponseHeader>> headers;
    std::optional<std::vector<CardResponseExtraction>> jsonPathExtractions;
    std::optional<std::vector<DisplayRule>> displayRules;
    std::optional<CardResponseMenuBar> menuBar;
    std::optional<std::string> identifier;
    std::optional<std::string> filePath;
    std::optional<std::string> parsingMode;

    static CardResponseConfig fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardResponseConfig &) const = default;
};

Json toJson(const CardResponseConfig &config);

} // namespace quillpane

template<> struct std::hash<quillpane::CardResponseConfig>
{
    std::size_t operator()(const quillpane::CardResponseConfig &config) const noexcept;
};
