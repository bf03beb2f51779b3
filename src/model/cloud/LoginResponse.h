#pragma once

#include "model/JsonFwd.h"
#include "model/cloud/LoginUser.h"

#include <string>

namespace quillpane {

// The reply to a successful login: the account token and its user.
struct LoginResponse
{
    std::string token;
    LoginUser user;

    static LoginResponse fromJson(const Json &value, const std::string &path = {});

    bool operator==(const LoginResponse &) const = default;
};

Json toJson(const LoginResponse &response);

} // namespace quillpane
