#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// Non-secret settings of a card's OAuth2 client-credentials flow; the client secret lives
// in the keychain only.
struct OAuth2Config
{
    std::string tokenURL; // coded under "tokenURL"
    std::string clientId;
    std::optional<std::string> scopes;
    std::optional<std::string> audience;

    static OAuth2Config fromJson(const Json &value, const std::string &path = {});

    bool operator==(const OAuth2Config &) const = default;
};

Json toJson(const OAuth2Config &config);

} // namespace quillpane
