#pragma once

#include "model/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

// The success body of a token endpoint, in the standard snake-case keys.
struct OAuth2TokenResponse
{
    std::string access_token;
    std::string token_type;
    std::optional<std::int64_t> expires_in;
    std::optional<std::string> refresh_token;
    std::optional<std::string> scope;

    static OAuth2TokenResponse fromJson(const Json &value, const std::string &path = {});
};

Json toJson(const OAuth2TokenResponse &response);

} // namespace quillpane
