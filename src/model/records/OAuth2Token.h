#pragma once

#include "model/JsonFwd.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

// An access token as the token manager holds it in memory. It expires at issuedAt +
// expiresIn; without expiresIn it has no known expiry.
struct OAuth2Token
{
    std::string accessToken;
    std::string tokenType;
    std::optional<std::int64_t> expiresIn; // seconds
    std::optional<std::string> refreshToken;
    std::optional<std::string> scope;
    std::chrono::system_clock::time_point issuedAt;

    // "issuedAt" is coded as seconds since 1970-01-01T00:00:00Z (a JSON number).
    static OAuth2Token fromJson(const Json &value, const std::string &path = {});
};

Json toJson(const OAuth2Token &token);

} // namespace quillpane
