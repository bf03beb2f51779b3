#pragma once

#include <string>

namespace quillpane {

// Why a short-lived cloud token could not be had. The token manager's own cases carry the
// texts its endpoint was given; errors of the session and the JSON reader pass through as
// `transport` and `unreadableBody` with their own descriptions.
struct CloudTokenError
{
    enum class Kind { serverError, notAuthenticated, invalidResponse, transport, unreadableBody };

    Kind kind = Kind::invalidResponse;
    int status = 0; // serverError only
    std::string description;

    bool operator==(const CloudTokenError &) const = default;
};

} // namespace quillpane
