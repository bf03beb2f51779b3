#pragma once

#include "model/JsonFwd.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The body of a failed cloud request.
struct APIErrorResponse
{
    std::string message;
    // Field name to its messages.
    std::optional<std::map<std::string, std::vector<std::string>>> errors;
    std::optional<bool> twoFactorRequired; // "two_factor_required"

    static APIErrorResponse fromJson(const Json &value, const std::string &path = {});

    bool operator==(const APIErrorResponse &) const = default;
};

Json toJson(const APIErrorResponse &response);

} // namespace quillpane
