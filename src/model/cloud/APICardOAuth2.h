#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// OAuth2 client-credentials settings of a cloud card (never the secret).
struct APICardOAuth2
{
    std::optional<std::string> tokenUrl;
    std::optional<std::string> clientId;
    std::optional<std::string> scopes;
    std::optional<std::string> audience;

    static APICardOAuth2 fromJson(const Json &value, const std::string &path = {});

    bool operator==(const APICardOAuth2 &) const = default;
};

Json toJson(const APICardOAuth2 &oauth2);

} // namespace quillpane
