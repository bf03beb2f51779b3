#pragma once

#include "model/JsonFwd.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quillpane {

// OAuth2 settings inside a card-data response's configuration. Spelled "tokenUrl" here,
// unlike the stored "tokenURL".
struct CardResponseOAuth2Config
{
    std::optional<std::string> tokenUrl;
    std::optional<std::string> clientId;
    std::optional<std::string> scopes;
    std::optional<std::string> audience;

    static CardResponseOAuth2Config fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardResponseOAuth2Config &) const = default;
};

Json toJson(const CardResponseOAuth2Config &config);

} // namespace quillpane

template<> struct std::hash<quillpane::CardResponseOAuth2Config>
{
    std::size_t operator()(const quillpane::CardResponseOAuth2Config &config) const noexcept;
};
