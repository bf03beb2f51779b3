#pragma once

#include "model/JsonFwd.h"
#include "model/records/AuthType.h"

#include <optional>
#include <string>

namespace quillpane {

// Authentication of a card's actions. The secrets are read when a stored record still has
// them but never written: they are kept in the keychain and put back on load.
struct ActionAuthConfig
{
    AuthType authType = AuthType::none;
    std::optional<std::string> basicUsername;
    std::optional<std::string> basicPassword;
    std::optional<std::string> bearerToken;

    static ActionAuthConfig fromJson(const Json &value, const std::string &path = {});

    bool operator==(const ActionAuthConfig &) const = default;
};

// {"authType": ...} only.
Json toJson(const ActionAuthConfig &config);

} // namespace quillpane
