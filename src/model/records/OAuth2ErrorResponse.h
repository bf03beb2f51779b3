#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>

namespace quillpane {

// The error body of a token endpoint.
struct OAuth2ErrorResponse
{
    std::string error;
    std::optional<std::string> error_description;

    static OAuth2ErrorResponse fromJson(const Json &value, const std::string &path = {});
};

Json toJson(const OAuth2ErrorResponse &response);

} // namespace quillpane
