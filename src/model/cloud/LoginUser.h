#pragma once

#include "model/JsonFwd.h"

#include <cstdint>
#include <string>

namespace quillpane {

// The signed-in user as the login reply names them.
struct LoginUser
{
    std::int64_t id = 0;
    std::string name;
    std::string email;

    static LoginUser fromJson(const Json &value, const std::string &path = {});

    bool operator==(const LoginUser &) const = default;
};

Json toJson(const LoginUser &user);

} // namespace quillpane
