#pragma once

#include "sources/HTTPURLResponse.h"
#include "sources/SecureURLError.h"
#include "sources/URLError.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <variant>

namespace quillpane {

// What a request through the secure session fails with: its HTTPS policy or a transport error.
using SessionError = std::variant<SecureURLError, URLError>;

std::string localizedDescription(const SessionError &error);

// The outcome of SecureURLSession::data: a body and an HTTP response (any status, 4xx and 5xx
// included), or an error.
struct SecureURLResult
{
    QByteArray data;
    std::optional<HTTPURLResponse> response;
    std::optional<SessionError> error;

    bool ok() const { return !error.has_value(); }
    // The URL-loading code, when the error is one.
    std::optional<URLError::Code> urlErrorCode() const
    {
        if (error) {
            if (const auto *e = std::get_if<URLError>(&*error))
                return e->code;
        }
        return std::nullopt;
    }
};

} // namespace quillpane
